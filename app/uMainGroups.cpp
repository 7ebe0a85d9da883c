// The group tree, sel.ini and the tree's commands.
#include "uMain.h"

void TfrmTirl::ClearGroups() {}
void TfrmTirl::LoadGroups() {}
void TfrmTirl::SaveGroups() {}
void TfrmTirl::sstMainMouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TfrmTirl::ssTreeMenuPopup(TObject*) {}
void TfrmTirl::actPlayExecute(TObject*) {}
void TfrmTirl::actPlayLoopExecute(TObject*) {}
void TfrmTirl::actAppendExecute(TObject*) {}
void TfrmTirl::actModifyExecute(TObject*) {}
void TfrmTirl::actRemoveExecute(TObject*) {}
void TfrmTirl::actSaveAsExecute(TObject*) {}
void TfrmTirl::actAppendGroupExecute(TObject*) {}
void TfrmTirl::actModifyGroupExecute(TObject*) {}
void TfrmTirl::actRemoveGroupExecute(TObject*) {}
void TfrmTirl::EditSoundEntry(String&, String&) {}
void TfrmTirl::EditGroupCaption(String&) {}
