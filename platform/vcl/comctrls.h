#pragma once
// The common controls: the report-style list view and the tree view.
#include "vcl/listview.h"
#include "vcl/treeview.h"
