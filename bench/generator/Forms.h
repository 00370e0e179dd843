#pragma once
// The statement forms the generator writes.

#include "bench/generator/Output.h"

namespace gen {

// `n` transactions as SGML OFX (one tag per line) or XML OFX (one single line).
void writeOfx(Out &o, long long n, bool xml);
// `n` transactions as QIF, with split records.
void writeQif(Out &o, long long n);
// One QIF transaction whose account name, payee and memo are each one letter
// followed by `marks` combining accents.
void writeHostileQif(Out &o, long long marks);

} // namespace gen
