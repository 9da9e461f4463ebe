/*
 * Builds conversion errors and the French wording of two of them.
 */
#include "model/conversion_error.h"

namespace eph {

// m_utf8 converts m_message, as the parameter is already moved from; m_message must stay declared
// before it.
ConversionError::ConversionError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

QString ListIndexMessage(qsizetype index) { return QStringLiteral("Index de liste hors limites (%1)").arg(index); }

QString DateMessage(QStringView text) { return QStringLiteral("'%1' n'est pas une date correcte").arg(text); }
}  // namespace eph
