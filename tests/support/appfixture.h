#pragma once
// A fixture for tests of the program's windows: a fresh program directory "D:\App\" (drive
// D: mapped to a temporary folder) with the two movies in it, the program's module name
// inside it, a recording of every call the movie control receives, a fixed date, and a
// private autostart folder.
#include "flash/shockwaveflash.h"
#include "tempdir.h"
#include "uCommon.h"
#include "uMain.h"
#include "vclfixture.h"
#include "win/files.h"
#include "win/shortdate.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tirl::test {

class AppTest : public VclTest
{
protected:
    static constexpr const char* kProgramDir = "D:\\App\\";
    static constexpr const char* kDate = "16/12/2026";

    void SetUp() override
    {
        VclTest::SetUp();
        drive_ = std::make_unique<MappedDrive>('D');
        Dir().Write("App/log-ok.swf", "start movie");
        Dir().Write("App/plug-in/default.tlx", "player interface");
        tirl::win::SetModuleFileNameOverride("D:\\App\\Tirl.exe");
        tirl::win::SetShortDateOverride(kDate);
        config_ = std::make_unique<TempDir>();
        setenv("XDG_CONFIG_HOME", config_->Path().c_str(), 1);
        Settings = TSettingRec{};
        ProgramPath.clear();
        ProgramDir.clear();
        calls.clear();
        TShockwaveFlash::SetCallObserver([this](const std::string& line) { calls.push_back(line); });
    }

    void TearDown() override
    {
        DestroyMain();
        TShockwaveFlash::SetCallObserver(nullptr);
        TShockwaveFlash::SetFailureForTesting(nullptr);
        tirl::win::SetModuleFileNameOverride("");
        tirl::win::SetShortDateOverride("");
        unsetenv("XDG_CONFIG_HOME");
        drive_.reset();
        VclTest::TearDown();
    }

    const TempDir& Dir() const { return drive_->Dir(); }
    // A file of the program directory, read from the host.
    std::string AppFile(const std::string& name) const { return Dir().Read("App/" + name); }
    void WriteAppFile(const std::string& name, const std::string& bytes) const
    {
        Dir().Write("App/" + name, bytes);
    }
    bool AppFileExists(const std::string& name) const { return Dir().Exists("App/" + name); }

    // Creates the main window as the program entry does: frmTirl is set before FormCreate.
    void CreateMain()
    {
        frmTirl = new TfrmTirl(Application);
        Application->SetMainForm(frmTirl);
        frmTirl->DoCreate();
    }

    // Shows the main window; its first activation runs the loading dialog on the test clock.
    void ShowMain()
    {
        tirl::vcl::ModalSeam::Push([](tirl::vcl::ModalRequest& r) {
            EXPECT_EQ(r.caption, "Loading");
            return tirl::vcl::kRunModal;
        });
        frmTirl->Show();
        Application->FocusEntered(frmTirl);
    }

    // Start-up as a user sees it: created, shown, loading dialog done.
    void StartProgram()
    {
        CreateMain();
        ShowMain();
    }

    void DestroyMain()
    {
        if (frmTirl) {
            Application->SetMainForm(nullptr);
            delete frmTirl;
            frmTirl = nullptr;
        }
    }

    // The recorded movie calls since `from`, one trace line each.
    std::vector<std::string> CallsFrom(size_t from) const
    {
        return std::vector<std::string>(calls.begin() + std::min(from, calls.size()), calls.end());
    }
    // A movie variable as the recording shows it (backslashes and tabs escaped).
    static std::string Var(const std::string& name, const std::string& value)
    {
        return TShockwaveFlash::TraceLine("var", name, value);
    }

    std::vector<std::string> calls;

private:
    std::unique_ptr<MappedDrive> drive_;
    std::unique_ptr<TempDir> config_;
};

// Compares two call sequences line by line and names the first line that differs.
inline ::testing::AssertionResult SameCalls(const std::vector<std::string>& expected,
                                            const std::vector<std::string>& actual)
{
    size_t n = std::max(expected.size(), actual.size());
    for (size_t i = 0; i < n; ++i) {
        std::string e = i < expected.size() ? expected[i] : "<nothing>";
        std::string a = i < actual.size() ? actual[i] : "<nothing>";
        if (e != a)
            return ::testing::AssertionFailure()
                   << "call " << i << " differs:\n  expected: " << e << "\n  actual:   " << a;
    }
    return ::testing::AssertionSuccess();
}

} // namespace tirl::test
