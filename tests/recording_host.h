#pragma once
// An analysis host that records what the analysis shows, for the tests.

#include "decode/analyse.h"

#include <QStringList>

namespace eph::test {

inline const QString kUnusable = QStringLiteral("Impossible de récupérer les données");

struct RecordingHost : AnalysisHost {
    QString status[2];
    QStringList messages;
    QStringList events;  // "status", "buttons" and "message" in order
    int buttonUpdates = 0;

    void SetStatusText(int panel, const QString& text) override
    {
        status[panel] = text;
        events << QStringLiteral("status");
    }
    void UpdateButtons() override
    {
        ++buttonUpdates;
        events << QStringLiteral("buttons");
    }
    void ShowMessage(const QString& text) override
    {
        messages << text;
        events << QStringLiteral("message");
    }
};

}  // namespace eph::test
