// Writes deterministic statement files of a given size for the benchmark:
// SGML OFX (one tag per line), XML OFX (the whole document on one line) or
// QIF (with splits). Output is streamed through a fixed buffer, so a file of
// a million transactions never sits in memory. The hostile form is one QIF
// transaction whose account name, payee and memo are each one letter and N
// combining accents: text no statement should hold, which the window must
// still show at once. --script writes the payees and memos in the words of
// another script (the tags, amounts and securities stay as they are), so the
// window can be measured with text that joins, reorders or runs right to left.
// --texts realistic writes payees and memos as statements really vary them:
// most memos carry a reference number of their own, payees come from a few
// thousand names; the rest of the statement stays as with plain texts.
//
//   tarnwick-gen --form sgml|xml|qif|hostile --count N --out FILE
//                [--script latin|thai|arabic|devanagari|hebrew]
//                [--texts plain|realistic]

#include "bench/generator/Forms.h"
#include "bench/generator/Vocabulary.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace gen;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: tarnwick-gen --form sgml|xml|qif|hostile --count N --out FILE\n"
                         "                   [--script latin|thai|arabic|devanagari|hebrew]\n"
                         "                   [--texts plain|realistic]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string form, out, script = "latin", texts = "plain";
    long long count = -1;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (i + 1 >= argc)
            return usage();
        if (a == "--form")
            form = argv[++i];
        else if (a == "--count")
            count = std::atoll(argv[++i]);
        else if (a == "--out")
            out = argv[++i];
        else if (a == "--script")
            script = argv[++i];
        else if (a == "--texts")
            texts = argv[++i];
        else
            return usage();
    }
    if (!useScript(script))
        return usage();
    if (texts == "realistic") {
        // Realistic variety is a Latin statement's.
        if (script != "latin")
            return usage();
        useRealisticTexts(0x7E575EEDull ^ uint64_t(count));
    } else if (texts != "plain") {
        return usage();
    }
    if ((form != "sgml" && form != "xml" && form != "qif" && form != "hostile") || count < 1 || out.empty())
        return usage();

    std::FILE *f = std::fopen(out.c_str(), "wb");
    if (!f) {
        std::perror(out.c_str());
        return 1;
    }
    bool failed;
    {
        Out o(f);
        if (form == "qif")
            writeQif(o, count);
        else if (form == "hostile")
            writeHostileQif(o, count);
        else
            writeOfx(o, count, form == "xml");
        o.flush();
        failed = o.failed();
    }
    if (std::fclose(f) != 0 || failed) {
        std::fprintf(stderr, "%s: write failed\n", out.c_str());
        return 1;
    }
    return 0;
}
