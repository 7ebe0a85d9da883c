// The tree view with as many nodes as a large group tree: 1000 groups of 9 entries added
// with their pictures, walked by depth-first position as a save walks them, and cleared.
#include "vcl/comctrls.h"
#include "vcl/forms.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

void LoadWalkAndClearTenThousandNodes(benchmark::State& state)
{
    TForm form(nullptr);
    form.SetClientSize(300, 400);
    auto* tree = new TTreeView(&form);
    tree->SetParent(&form);
    tree->SetBounds(0, 0, 200, 400);
    tree->SetAlign(alLeft);
    int entries = 0;
    // Each pass builds 1000 groups of 9 children, 10,000 nodes in all, and sets the image and
    // selected index on every node.
    for (auto _ : state) {
        for (int g = 0; g < 1000; ++g) {
            TTreeNode* group = tree->Items().Add(nullptr, "Group" + std::to_string(g) + "(9)");
            group->SetImageIndex(5);
            group->SetSelectedIndex(5);
            for (int j = 0; j < 9; ++j) {
                TTreeNode* e = tree->Items().AddChild(group, "Entry");
                e->SetImageIndex(23);
                e->SetSelectedIndex(23);
            }
        }
        // Reset on each pass, so the counter reports a single walk: 1000 groups times 9 children
        // gives 9000.
        entries = 0;
        // Item(i) indexes every node by depth-first position, so top-level nodes are found by
        // their missing parent, and each child whose Parent points back to its group is counted.
        for (int i = 0; i < tree->Items().Count(); ++i) {
            TTreeNode* n = tree->Items().Item(i);
            if (!n->Parent())
                for (int j = 0; j < n->Count(); ++j)
                    entries += n->Item(j)->Parent() == n;
        }
        // Clearing inside the timed loop lets the next pass start from an empty tree.
        tree->Items().Clear();
    }
    state.counters["entries"] = entries;
}
BENCHMARK(LoadWalkAndClearTenThousandNodes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps a platform already set in the environment and falls back to
    // offscreen otherwise.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
