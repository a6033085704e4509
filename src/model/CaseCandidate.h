#pragma once

#include "model/CaseNumberEvidence.h"

#include <QList>
#include <QStringList>
#include <QUuid>

// One folder under the case root that may be a case. Its id is drawn anew for every index, so it
// identifies a candidate only within one index.
struct CaseCandidate {
    QUuid id {};
    QString folderName {};
    QString path {};
    QStringList caseNumbers {}; // in normal form
    QList<CaseNumberEvidence> caseNumberEvidence {};
    QStringList partyNames {};
    bool isUserConfirmed = false; // covered by a binding the user confirmed

    bool operator==(const CaseCandidate &) const = default;

    // The evidence read from documents (file names, text layers, recognised text), in stored order.
    QList<CaseNumberEvidence> documentCaseNumberEvidence() const;
};
