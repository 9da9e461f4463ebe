#pragma once
// The text pane shown piece by piece: the first piece at once, the others
// from the event loop, so that a paste of 50 MB never freezes the window
// while the pane lays it out.

#include "decode/text_lines.h"

#include <QObject>

class QPlainTextEdit;
class QTimer;

namespace eph {

class PaneFiller : public QObject {
public:
    PaneFiller(QPlainTextEdit* pane, QObject* parent);
    // Shows the lines anew, from the first; they must outlive the showing
    // (or Stop be called before they go).
    void Show(const TextLines& lines);
    // Stops showing and empties the pane.
    void Clear();

private:
    void AddPiece();

    QPlainTextEdit* m_pane;
    QTimer* m_timer;
    const TextLines* m_lines = nullptr;
    // Where the showing stands: the next line, and how much of it is shown.
    qsizetype m_line = 0;
    qsizetype m_from = 0;
    // The characters the next piece shows (Show starts them over).
    qsizetype m_pieceChars = 0;
};

}  // namespace eph
