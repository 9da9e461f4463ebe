#include "app/pane_filler.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

namespace eph {

namespace {
// The characters shown at a time: the pane lays out about as many in well
// under a tenth of a second. The first piece, enough to fill the pane
// however tall it is, shows at once; the pieces then double up to that
// size and stay there (a long line is laid out anew for each piece that
// adds to it: smaller ones would cost more).
constexpr qsizetype kFirstPieceChars = 32 * 1024;
constexpr qsizetype kPanePieceChars = 256 * 1024;
}  // namespace

PaneFiller::PaneFiller(QPlainTextEdit* pane, QObject* parent) : QObject(parent), m_pane(pane), m_timer(new QTimer(this))
{
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &PaneFiller::AddPiece);
}

void PaneFiller::Show(const TextLines& lines)
{
    Clear();
    m_lines = &lines;
    m_pieceChars = kFirstPieceChars;
    AddPiece();
    if (m_line < m_lines->size()) m_timer->start();
}

void PaneFiller::Clear()
{
    m_timer->stop();
    m_pane->clear();
    m_lines = nullptr;
    m_line = m_from = 0;
}

void PaneFiller::AddPiece()
{
    if (!m_lines) return;
    // Whole lines joined by LF, as the text was; a line longer than a
    // piece is itself shown in pieces.
    QString piece;
    const TextLines& lines = *m_lines;
    while (m_line < lines.size() && piece.size() < m_pieceChars) {
        const QStringView rest = lines[m_line].sliced(m_from);
        const qsizetype room = m_pieceChars - piece.size();
        if (rest.size() > room) {
            piece.append(rest.first(room));
            m_from += room;
            break;
        }
        piece.append(rest);
        if (++m_line < lines.size()) piece.append(u'\n');
        m_from = 0;
    }
    if (m_line >= lines.size()) m_timer->stop();
    QTextCursor end(m_pane->document());
    end.movePosition(QTextCursor::End);
    end.insertText(piece);
    m_pieceChars = std::min(2 * m_pieceChars, kPanePieceChars);
}

}  // namespace eph
