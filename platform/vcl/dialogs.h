#pragma once
#include "vcl/classes.h"

// Message box kinds and buttons, as the class library names them.
enum class TMsgDlgType
{
    mtWarning,
    mtError,
    mtInformation,
    mtConfirmation,
    mtCustom
};
using enum TMsgDlgType;

enum TMsgDlgBtn : unsigned
{
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64
};
using TMsgDlgButtons = unsigned; // mbYes | mbNo, …

// The file-open dialog. Filter is the class library's text, "Name|*.a; *.b|Name2|*.c";
// FilterIndex (from 1) names the entry in force. FileName is a Windows path and lives as
// long as the dialog, so the next Execute starts at it. A name typed without an extension
// gets DefaultExt when that names one plain extension ("tlx", "*.tlx"); a list of
// patterns ("*.wav; *.mp3") adds nothing.
class TOpenDialog : public TComponent
{
public:
    explicit TOpenDialog(TComponent* AOwner);

    String Filter() const { return filter_; }
    void SetFilter(const String& f) { filter_ = f; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int i) { filterIndex_ = i; }
    String DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const String& e) { defaultExt_ = e; }
    String FileName() const { return fileName_; }
    void SetFileName(const String& f) { fileName_ = f; }
    String Title() const { return title_; }
    void SetTitle(const String& t) { title_ = t; }
    String InitialDir() const { return initialDir_; }
    void SetInitialDir(const String& d) { initialDir_ = d; }

    // Shows the dialog modally; true when the user confirmed a file, which is then in
    // FileName. The open dialog accepts a typed name of a missing file; neither dialog
    // writes a file.
    virtual bool Execute();

protected:
    bool Run(bool save);

private:
    String filter_;
    int filterIndex_ = 1;
    String defaultExt_;
    String fileName_;
    String title_;
    String initialDir_;
};

// The file-save dialog: the same, asking for a name to save under.
class TSaveDialog : public TOpenDialog
{
public:
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
    bool Execute() override;
};

namespace tirl::vcl {
// The file dialog's filters for a class library filter text: "Name (*.a *.b);;Name2 (*.c)";
// "*.*" means every file. An entry without patterns is left out.
String FileDialogFilters(const String& filter);
// The extension that DefaultExt adds ("tlx" for "tlx", ".tlx" or "*.tlx"), or "" when it
// names none or several.
String DefaultSuffix(const String& defaultExt);
// `name` with ".suffix" added when its last part has no extension.
String AddDefaultSuffix(const String& name, const String& defaultExt);
} // namespace tirl::vcl
