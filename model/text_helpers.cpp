/*
 * Upper-cases a copy of a text, and trims blanks by moving a view's ends.
 */
#include "model/text_helpers.h"

namespace eph {

QString UpperCase(QStringView text)
{
    QString out = text.toString();
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    return out;
}

QStringView Trim(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    // Views the caller's characters, which must outlive it.
    return text.sliced(b, e - b);
}

}  // namespace eph
