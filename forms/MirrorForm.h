// The mirror form: six buttons flip the selection about an edge or a centre line of its box, or
// flip a copy and leave the selected objects where they are.
#pragma once
#include "forms/uiTransformForm.h"
#include "util/controls/utCommandIds.h"

class MirrorForm : public uiTransformForm {
public:
    static constexpr int CmdMirror = cmd::Mirror;
    static constexpr int TemplateId = 233;
    static constexpr unsigned IdsCaption = 185;
    static constexpr int Icon = 233;
    // The buttons by mirror type 0 to 5: left, right, top and bottom edge, vertical and horizontal
    // centre line.
    static constexpr int TypeButtons[6] = {1110, 1111, 1109, 1112, 1114, 1116};
    static constexpr int CopyCheck = 1113;

    // With a job open: the select tool without handles, and the selection followed.
    explicit MirrorForm(BramlexCadDoc& job);

    // Once the window's controls exist.
    void Start();

    // Value: the copy check box.
    bool copy = false;

    // A button: mirrors the selection by type. True when it mirrored.
    bool Mirror(int type);

    // The buttons while something is selected; the copy box unless a toolpath outline is.
    bool AreButtonsEnabled() const;
    bool IsCopyEnabled() const;

    // vcSelectionMonitor
    void SelectionChanged() override;
    void SelectionTransformed() override;
};
