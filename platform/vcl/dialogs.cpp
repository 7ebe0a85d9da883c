/*
 * Converts the class library's file-dialog settings into Qt terms and runs the dialog.
 * FilterEntries splits the filter text into name and pattern pairs, which FileDialogFilters joins
 * into Qt's name-filter string; DefaultSuffix and AddDefaultSuffix reduce DefaultExt to one plain
 * extension. Run first offers the request to AskSeam and takes its answer when there is one.
 * Otherwise it shows a non-native QFileDialog that starts in the folder of FileName, then
 * InitialDir, then the current directory, and stores the chosen path and filter index back.
 */
#include "vcl/dialogs.h"

#include "vcl/forms.h"
#include "vcl/modal.h"
#include "win/winpath.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tirl::vcl {
namespace {
// Returns an empty string when s holds only blanks.
String Trim(const String& s)
{
    const char* blanks = " \t\r\n";
    const auto b = s.find_first_not_of(blanks);
    if (b == String::npos)
        return {};
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

// Keeps empty pieces: "a||b" gives a, an empty piece and b, and a trailing separator gives a
// trailing empty piece.
std::vector<String> Split(const String& s, char sep)
{
    std::vector<String> out;
    String::size_type start = 0;
    for (;;) {
        const auto p = s.find(sep, start);
        out.push_back(s.substr(start, p == String::npos ? String::npos : p - start));
        if (p == String::npos)
            return out;
        start = p + 1;
    }
}

std::vector<String> FilterEntries(const String& filter)
{
    std::vector<String> entries;
    if (Trim(filter).empty())
        return entries;
    const std::vector<String> parts = Split(filter, '|');
    // Parts come in name and patterns pairs; a trailing name without a patterns part gets no
    // patterns and is skipped. Example: "Sounds|*.wav; *.mp3|All|*.*" gives "Sounds (*.wav *.mp3)"
    // and "All (*)".
    for (size_t i = 0; i < parts.size(); i += 2) {
        String patterns;
        if (i + 1 < parts.size())
            for (const String& raw : Split(parts[i + 1], ';')) {
                const String p = Trim(raw);
                if (p.empty())
                    continue;
                // "*.*" is every file, also those without a dot. Appended as views, piece by
                // piece: assigning or concatenating the literals here trips GCC 12's -Wrestrict
                // once the string code is inlined (a false positive, but -Werror stops on it).
                if (!patterns.empty())
                    patterns += ' ';
                patterns += p == "*.*" ? std::string_view("*") : std::string_view(p);
            }
        if (patterns.empty())
            continue;
        String name = Trim(parts[i]);
        // A blank name falls back to the patterns: "|*.txt" gives "*.txt (*.txt)".
        if (name.empty())
            name = patterns;
        name += " (";
        name += patterns;
        name += ')';
        entries.push_back(std::move(name));
    }
    return entries;
}
} // namespace

String FileDialogFilters(const String& filter)
{
    String out;
    for (const String& e : FilterEntries(filter)) {
        if (!out.empty())
            out += ";;";
        out += e;
    }
    return out;
}

String DefaultSuffix(const String& defaultExt)
{
    String e = Trim(defaultExt);
    // Examples: "*.tlx" and ".tlx" give tlx; "tlx." gives nothing; "*.wav; *.mp3" becomes "wav;
    // *.mp3", whose ';' makes the result empty.
    if (e.rfind("*.", 0) == 0)
        e.erase(0, 2);
    else if (e.rfind('.', 0) == 0)
        e.erase(0, 1);
    if (e.empty() || e.back() == '.')
        return {};
    if (e.find_first_of("*?;|/\\ \t\"<>:") != String::npos)
        return {};
    return e;
}

String AddDefaultSuffix(const String& name, const String& defaultExt)
{
    const String suffix = DefaultSuffix(defaultExt);
    if (suffix.empty() || name.empty())
        return name;
    // Only the part after the last slash or backslash counts: C:\dir.x\song with tlx gives
    // C:\dir.x\song.tlx, while a name ending in a separator comes back unchanged.
    const auto sep = name.find_last_of("\\/");
    const String last = sep == String::npos ? name : name.substr(sep + 1);
    if (last.empty() || last.find('.') != String::npos)
        return name;
    return name + "." + suffix;
}
} // namespace tirl::vcl

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenDialog::Execute()
{
    return Run(false);
}
bool TSaveDialog::Execute()
{
    return Run(true);
}

namespace {
// The host folder a Windows path lies in, when that folder exists.
QString HostFolderOf(const String& windowsPath, bool isFolder)
{
    if (windowsPath.empty())
        return {};
    auto host = tirl::win::HostPath(windowsPath);
    if (!host || host->empty())
        return {};
    QFileInfo info(QString::fromStdString(*host));
    // For a folder the path itself is the candidate, for a file its containing directory; either
    // way, only an existing directory is returned.
    QString dir = isFolder ? info.absoluteFilePath() : info.absolutePath();
    return QFileInfo(dir).isDir() ? dir : QString();
}
} // namespace

bool TOpenDialog::Run(bool save)
{
    using namespace tirl::vcl;
    const String caption = !title_.empty() ? title_ : (save ? "Save As" : "Open");

    ModalRequest req;
    req.kind = save ? ModalKind::SaveFile : ModalKind::OpenFile;
    req.caption = caption;
    req.text = filter_;
    req.fileName = fileName_;
    // When AskSeam answers, no dialog is shown; only answer 1 with a non-empty name left in
    // req.fileName counts as acceptance.
    if (const std::optional<int> answer = AskSeam(req)) {
        if (*answer != 1 || req.fileName.empty())
            return false;
        // The seam's name counts as typed into the dialog.
        fileName_ = AddDefaultSuffix(req.fileName, defaultExt_);
        return true;
    }

    QFileDialog dlg(nullptr, QString::fromStdString(caption));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::AnyFile); // a typed name need not exist
    // Neither mode asks before overwriting; the dialog only picks a name.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QString suffix = QString::fromStdString(DefaultSuffix(defaultExt_));
    if (!suffix.isEmpty())
        dlg.setDefaultSuffix(suffix);

    QStringList filters;
    const String joined = FileDialogFilters(filter_);
    if (!joined.empty())
        filters = QString::fromStdString(joined).split(QStringLiteral(";;"));
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // FilterIndex counts from 1; out of range it falls back to the first entry, so 3 with two
        // filters selects index 0.
        const int index = filterIndex_ >= 1 && filterIndex_ <= filters.size() ? filterIndex_ - 1 : 0;
        dlg.selectNameFilter(filters[index]);
    }

    QString folder = HostFolderOf(fileName_, false);
    if (folder.isEmpty())
        folder = HostFolderOf(initialDir_, true);
    if (folder.isEmpty())
        folder = QDir::currentPath();
    dlg.setDirectory(folder);
    if (!fileName_.empty()) {
        auto host = tirl::win::HostPath(fileName_);
        // Only the file name part is preselected; the folder was set above.
        if (host)
            dlg.selectFile(QFileInfo(QString::fromStdString(*host)).fileName());
    }

    ModalShowing showing(&dlg, ModalShowing::WindowGoes);
    const bool ok = dlg.exec() == QDialog::Accepted;
    showing.End();
    if (!ok)
        return false;
    // The first selected file becomes FileName as a Windows path; a chosen filter not found in the
    // list leaves FilterIndex as it was.
    const QStringList chosen = dlg.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    fileName_ = tirl::win::WindowsPath(chosen.first().toStdString());
    const int picked = filters.indexOf(dlg.selectedNameFilter());
    if (picked >= 0)
        filterIndex_ = picked + 1;
    return true;
}
