#pragma once
// What Miriade's text and CSV outputs share: their block of comments on top.

#include "decode/analysis_run.h"

#include <QStringView>

#include <optional>
#include <utility>

namespace eph::miriade {

bool IsComment(QStringView line);
// A comment line's text, after its "#".
QStringView CommentText(QStringView line);
// The block of comment lines on top (after blank lines) when it names the
// IMCCE, Miriade or a ticket: its first line and the line after it.
std::optional<std::pair<qsizetype, qsizetype>> CommentBlock(const PaneLines& pane);

}  // namespace eph::miriade
