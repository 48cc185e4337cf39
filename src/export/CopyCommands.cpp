// The icon pane's icons handed to other programs: "Kopieren" (and Ctrl+C)
// puts them on the clipboard, and dragging them out of the pane carries the
// same data.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>

#include "app/MainWindow.h"
#include "export/IconTransfer.h"

QMimeData* TForm1::IconPaneMimeData(const std::vector<int>& rows,
                                    iconexport::TransferFolder& folder) {
    std::vector<int> ordered = rows;
    std::sort(ordered.begin(), ordered.end());
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    std::vector<iconpane::PaneRow> data;
    for (int row : ordered) {
        if (std::optional<iconpane::PaneRow> one = ListView2Data(row)) {
            data.push_back(std::move(*one));
        }
    }
    return iconexport::MakeIconMimeData(data, Icons.IconList32, Icons.IconModule, folder);
}

void TForm1::Kopieren1Click() {
    QMimeData* data = IconPaneMimeData(SelectedPaneRows(), ClipboardFolder);
    if (data != nullptr) {
        QGuiApplication::clipboard()->setMimeData(data);
    }
}
