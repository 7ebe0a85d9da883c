/*
 * Keeps the program-wide settings record and moves it between settings.ini in the program
 * directory and the Windows Run value. One table of section, key, field and default drives both
 * loading and saving, so both walk the same keys in the same order. LoadSettings fills Settings
 * from the file. SaveSettings writes the file back, then sets or deletes the Run value to match
 * autorun. ProgramDir must be set before either is called, because the file name is built from it.
 */
#include "uCommon.h"

#include "vcl/inifiles.h"
#include "vcl/registry.h"

#include <array>
#include <variant>

TSettingRec Settings;
String ProgramPath;
// Must end with its separator, because SettingsFileName appends the file name with none between.
String ProgramDir;

namespace {

struct IntegerKey
{
    std::int32_t TSettingRec::*field;
    std::int32_t deflt;
};
struct BooleanKey
{
    bool TSettingRec::*field;
    bool deflt;
};
struct StringKey
{
    String TSettingRec::*field;
    const char* deflt;
};

// One table row: the variant's alternative picks which typed TIniFile read and write the row uses,
// and its member pointer says which field of Settings it fills.
struct SettingKey
{
    const char* section;
    const char* key;
    std::variant<IntegerKey, BooleanKey, StringKey> kind;
};

// settings.ini, in the order in which the keys are read and written.
constexpr std::array<SettingKey, 13> kSettingKeys{{
    {"playback", "clickstyle", IntegerKey{&TSettingRec::clickstyle, 1}},
    {"playback", "shiftclick", BooleanKey{&TSettingRec::shiftclick, true}},
    {"startup", "autorun", BooleanKey{&TSettingRec::autorun, false}},
    {"startup", "minimize", BooleanKey{&TSettingRec::minimize, false}},
    {"other", "mic", BooleanKey{&TSettingRec::mic, false}},
    {"window", "x", IntegerKey{&TSettingRec::x, 0}},
    {"window", "y", IntegerKey{&TSettingRec::y, 0}},
    {"window", "w", IntegerKey{&TSettingRec::w, 0}},
    {"window", "h", IntegerKey{&TSettingRec::h, 0}},
    {"window", "keypanel", BooleanKey{&TSettingRec::keypanel, true}},
    {"playback", "volumn", IntegerKey{&TSettingRec::volumn, 10}},
    {"playback", "soundswitch", BooleanKey{&TSettingRec::soundswitch, true}},
    {"plug_in", "player", StringKey{&TSettingRec::player, "plug-in\\default.tlx"}},
}};

// Merges the lambdas into one visitor for std::visit; the deduction guide below lets
// Overloaded{...} be written without template arguments.
template <class... F> struct Overloaded : F...
{
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;

const char* const kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kRunValue = "quarn";

String SettingsFileName()
{
    // An empty ProgramDir leaves the relative name "settings.ini".
    return ProgramDir + "settings.ini";
}

// A key missing from the file gives its row's default.
void ReadKey(TIniFile& ini, const SettingKey& k)
{
    std::visit(
        Overloaded{
            [&](const IntegerKey& i) { Settings.*i.field = ini.ReadInteger(k.section, k.key, i.deflt); },
            [&](const BooleanKey& b) { Settings.*b.field = ini.ReadBool(k.section, k.key, b.deflt); },
            [&](const StringKey& s) {
                Settings.*s.field = ini.ReadString(k.section, k.key, s.deflt);
                // startplayer has no table row, so it is only set here and never written: it keeps
                // the player path as read at load.
                if (s.field == &TSettingRec::player)
                    Settings.startplayer = Settings.player;
            },
        },
        k.kind);
}

void WriteKey(TIniFile& ini, const SettingKey& k)
{
    std::visit(Overloaded{
                   [&](const IntegerKey& i) { ini.WriteInteger(k.section, k.key, Settings.*i.field); },
                   [&](const BooleanKey& b) { ini.WriteBool(k.section, k.key, Settings.*b.field); },
                   [&](const StringKey& s) { ini.WriteString(k.section, k.key, Settings.*s.field); },
               },
               k.kind);
}

// The Run value follows autorun at every save; it is a convenience, so a refusal is ignored.
void UpdateRunValue()
{
    TRegistry reg(KEY_WRITE);
    try {
        reg.RootKey = HKEY_LOCAL_MACHINE;
        // False means the key is not created, so when it is missing nothing is written or deleted.
        if (reg.OpenKey(kRunKey, false)) {
            if (Settings.autorun)
                reg.WriteString(kRunValue, ProgramPath);
            else
                reg.DeleteValue(kRunValue);
        }
    } catch (const Exception&) {
    }
    // Runs whether or not an exception was swallowed above.
    reg.CloseKey();
}

} // namespace

String ExtractFilePath(const String& path)
{
    // "C:\app\tirl.exe" gives "C:\app\", "C:tirl.exe" gives "C:", and a path with neither
    // character gives an empty string.
    size_t last = path.find_last_of("\\:");
    return last == String::npos ? String() : path.substr(0, last + 1);
}

String DeleteAll(String text, const String& what)
{
    // Without this guard, find would keep matching the empty string at the same place and the loop
    // would never end.
    if (what.empty())
        return text;
    // The search resumes where the erase happened, not before it, so "aabb" minus "ab" is "ab",
    // while "abab" minus "ab" is "".
    for (size_t at = text.find(what); at != String::npos; at = text.find(what, at))
        text.erase(at, what.size());
    return text;
}

void LoadSettings()
{
    TIniFile ini(SettingsFileName());
    for (const SettingKey& k : kSettingKeys)
        ReadKey(ini, k);
}

void SaveSettings()
{
    {
        // The block ends the ini object's life before the registry is touched.
        TIniFile ini(SettingsFileName());
        for (const SettingKey& k : kSettingKeys)
            WriteKey(ini, k);
        ini.UpdateFile();
    }
    UpdateRunValue();
}
