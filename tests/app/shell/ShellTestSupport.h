/*
 * Shared support for shell tests. TWindowRecorder listens to a main window model's signals and
 * keeps what a view would have shown. ShellTest prepares English format settings, a settings store
 * inside a temporary folder and a scripted desktop for each test, and adds small file helpers.
 */
#pragma once

#include "tests/support/ScriptedDesktop.h"
#include "tests/support/TestEnvironment.h"
#include "app/shell/MainWindowModel.h"
#include "app/shell/Storage.h"
#include "platform/FormatSettings.h"
#include "tests/support/Printers.h"

#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

// What the window's widgets would have been told by the model.
struct TWindowRecorder {
    // Each signal either appends to a field or replaces one, so tests read the window's history
    // from these fields after acting on the model.
    explicit TWindowRecorder(TMainWindowModel &window)
    {
        QObject::connect(&window, &TMainWindowModel::fileLoading, [this](const QString &path) { Loaded << path; });
        QObject::connect(&window, &TMainWindowModel::sourceLinesChanged, [this](const QStringList &lines) {
            Source = lines;
            ++SourceChanges;
        });
        QObject::connect(&window, &TMainWindowModel::rowCountChanged, [this](int count) { RowCounts.push_back(count); });
        // Rows therefore holds only the rows added since the last clear.
        QObject::connect(&window, &TMainWindowModel::mappingRowsCleared, [this] { Rows.clear(); });
        QObject::connect(&window, &TMainWindowModel::mappingRowAdded,
                         [this](int row, const QString &label, const QString &name, const QString &type) {
                             Rows.push_back({row, label, name, type});
                         });
    }

    // The most recent count reported, or 0 when rowCountChanged has never fired.
    int RowCount() const { return RowCounts.empty() ? 0 : RowCounts.back(); }

    QStringList Loaded;
    QStringList Source;
    int SourceChanges = 0;
    std::vector<int> RowCounts;
    std::vector<TMainWindowModel::TMappingRow> Rows;
};

// Every shell test runs with a scripted desktop, English format settings and
// the settings store bound to a temporary folder, never the user's.
class ShellTest : public ::testing::Test
{
protected:
    // The separators are set after LoadFormatSettings so they override whatever the locale
    // supplied. The storage folder is set before InitStorage so the store is created inside the
    // temporary folder.
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test when no temporary folder could be made.
        ASSERT_TRUE(FTemp.isValid());
        rtl::LoadFormatSettings(QLocale(QLocale::English, QLocale::UnitedStates));
        rtl::FormatSettings().DecimalSeparator = u'.';
        rtl::FormatSettings().ThousandSeparator = u',';
        rtl::FormatSettings().DateSeparator = u'/';
        SettingsHelperUnit::Initialize();
        SetStorageBaseFolder(Path(QStringLiteral("settings")));
        InitStorage(QStringLiteral("Tarnwick"));
    }
    // Pairs with SettingsHelperUnit::Initialize in SetUp.
    void TearDown() override { SettingsHelperUnit::Finalize(); }

    QString Path(const QString &relative) const { return FTemp.path() + u'/' + relative; }
    static QString Fixture(const QString &name) { return TestSupport::fixturePath(QStringLiteral("shell/") + name); }

    // A failed ASSERT_TRUE returns only from this helper; the calling test carries on, with the
    // failure recorded.
    static void PutFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
    }
    // Gives an empty array when the file cannot be opened, so a missing file compares equal to an
    // empty one.
    static QByteArray FileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir FTemp;
    TScriptedDesktop FDesktop;
};
