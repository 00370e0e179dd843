#pragma once

#include "app/shell/Storage.h"
#include "app/shell/Version.h"
#include "app/ui/fm_form_main.h"
#include "tests/support/ScriptedDesktop.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace TestSupport {

// The real main window, shown offscreen with a scripted desktop and settings
// of its own in a folder that goes with the test.
class ShownMainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FTemp.isValid());
        SettingsHelperUnit::Initialize();
        SetStorageBaseFolder(FTemp.path());
        // No origin text.
        SetOriginFilePath(FTemp.filePath(QStringLiteral("origin.txt")));
    }

    void TearDown() override
    {
        FWindow.reset();
        SetOriginFilePath(QString());
        SettingsHelperUnit::Finalize();
    }

    // Creates and shows a window (closing one shown before) and lets it reach
    // its first idle moment, where the open dialog chooses `files` (cancelled
    // when there are none).
    TfmMain &StartWindow(const QStringList &files)
    {
        FWindow.reset();
        FDesktop.QueueOpenChoice(files);
        return ShowWindow();
    }

    // Creates and shows a window (the one shown before, if any, closing only
    // after it) and lets it reach its first idle moment, where the open dialog
    // takes the choice queued, if any.
    TfmMain &ShowWindow()
    {
        FWindow = std::make_unique<TfmMain>();
        FWindow->show();
        QApplication::setActiveWindow(FWindow.get());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return *FWindow;
    }

    template <typename T>
    T *Find(const QString &name) const
    {
        T *child = FWindow->findChild<T *>(name);
        EXPECT_NE(child, nullptr) << qPrintable(name);
        return child;
    }

    static QString ShellFixture(const QString &name) { return fixturePath(QStringLiteral("shell/") + name); }

    QTemporaryDir FTemp;
    TScriptedDesktop FDesktop;
    std::unique_ptr<TfmMain> FWindow;
};

} // namespace TestSupport
