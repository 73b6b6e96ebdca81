// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvalen

// A window that edits the shared card. Sync asks every window first: one with unsaved
// changes vetoes and is named by its title. Then the card is committed to all of them.
Window {
    id: window

    // Tells this window's own messages from the others'.
    required property int handle
    property alias cardName: nameField.text
    property alias cardPhone: phoneField.text
    property alias unsaved: unsavedBox.checked
    property alias status: statusLabel.text

    // The messages of this program: Msg 1 carries the card as JSON in Delivery; Param1 0 asks
    // whether every window may take it, 1 commits it.
    readonly property int msgCard: 1
    readonly property int phaseAsk: 0
    readonly property int phaseCommit: 1

    width: 300
    height: 160
    color: palette.window
    visible: true

    SyncControl {
        id: control
        onCorvalen: (event) => {
            // Every window receives its own messages too.
            if (event.msg !== window.msgCard || event.handle === window.handle)
                return;
            if (event.param1 === window.phaseAsk) {
                if (!window.unsaved)
                    return;
                event.cancel = true;
                event.collect += window.title + "\n";
            } else if (event.param1 === window.phaseCommit) {
                const card = JSON.parse(event.delivery);
                window.cardName = card.name;
                window.cardPhone = card.phone;
                window.unsaved = false;
            }
        }
    }

    // Changes the card as typing does: the window then has unsaved changes.
    function edit(name: string, phone: string) {
        cardName = name;
        cardPhone = phone;
        unsaved = true;
    }

    // Presses Sync.
    function sync() {
        const card = JSON.stringify({ name: cardName, phone: cardPhone });
        const ask = control.syncEvent(handle, msgCard, phaseAsk, 0, card, "");
        if (!ask.accepted) {
            status = "Vetoed by: " + ask.collect.trim().split("\n").join(", ");
            return;
        }
        control.syncEvent(handle, msgCard, phaseCommit, 0, card, "");
        unsaved = false;
        status = "Committed to every window";
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 10
        columns: 2

        Label { text: "Name" }
        TextField {
            id: nameField
            Layout.fillWidth: true
            onTextEdited: window.unsaved = true
        }
        Label { text: "Telephone" }
        TextField {
            id: phoneField
            Layout.fillWidth: true
            onTextEdited: window.unsaved = true
        }
        CheckBox {
            id: unsavedBox
            text: "Unsaved"
        }
        Button {
            text: "Sync"
            onClicked: window.sync()
        }
        Label {
            id: statusLabel
            Layout.columnSpan: 2
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
