#pragma once
#include "vcl/inifiles.h"

#include <vector>

// sel.ini as plain data, so that its reading and writing need no tree: the main window
// turns these records into tree nodes and back.
struct TSelGroup
{
    String name;                 // as stored in section "group"
    int count = 0;               // as read from the group's "count"; the writer counts entries
    std::vector<String> entries; // the entries' texts, in order
};
using TSelGroups = std::vector<TSelGroup>;

// A sel.ini can claim any count up to 2147483647 and the reader fills missing keys with
// defaults, so the groups read, and their entries all together, are capped.
constexpr int kMaxSelGroups = 10000;
constexpr int kMaxSelEntries = 100000;

// Reads every group's name and count first (a missing name is "No Name!"), at most
// `maxGroups` groups, then each group's entries up to its count (a missing entry is
// "No Name!"). When the counts together ask for more than `maxEntries`, each group gets
// what it asks for up to one common share, so an absurd count cuts only its own group.
TSelGroups ReadSelGroups(TIniFile& ini, int maxGroups = kMaxSelGroups, int maxEntries = kMaxSelEntries);
// Writes the groups numbered from 1, then section group's count; erases nothing.
void WriteSelGroups(TIniFile& ini, const TSelGroups& groups);

// A group node's text: the name, then the count in parentheses.
String GroupText(const String& name, int count);
// The name read off a group node's text: everything before its first "(", empty when
// the text has none.
String GroupName(const String& text);
