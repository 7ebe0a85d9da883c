// Pages of the web site, handed to the shell.
#include "uMain.h"

void TfrmTirl::CustomItem8Click(TObject*) {}
void TfrmTirl::CustomItem7Click(TObject*) {}
void TfrmTirl::CustomItem3Click(TObject*) {}
