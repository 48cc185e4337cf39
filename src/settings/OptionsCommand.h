#pragma once

// The "Optionen" command: the options dialog over the file types stored in
// the settings. OK stores the file types, drops the stored scan options,
// loads both again and then signals fileTypesChanged, so that the file list
// shows the filter they give and lists its folder again; Cancel changes
// nothing. The dialog is window-modal over its owner and runs in the
// program's own event loop.

#include <QObject>
#include <QPointer>

#include "settings/SettingsStore.h"

class QWidget;

namespace state {
class WindowState;
}

namespace settings {

class TForm6;

class OptionsCommand final : public QObject {
    Q_OBJECT

public:
    OptionsCommand(QWidget* owner, SettingsStore& store, const state::WindowState& state);

    // Opens the dialog over the owner, in the chosen language; a dialog that
    // is open already is brought to the front.
    void Optionen1Click();

signals:
    void fileTypesChanged();

private:
    QWidget* owner_;
    SettingsStore& store_;
    const state::WindowState& state_;
    QPointer<TForm6> dialog_;
};

}  // namespace settings
