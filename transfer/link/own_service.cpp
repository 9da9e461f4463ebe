/*
 * Decides which topics the program's own service accepts; without a window title callback, only
 * the server topic passes.
 */
#include "transfer/link/own_service.h"

#include "transfer/link/topics.h"

namespace eph {

bool IsServerTopic(const QString& topic)
{
    return topic.compare(QLatin1String(kServerTopic), Qt::CaseInsensitive) == 0;
}

bool IsOwnTopic(const QString& topic, const std::function<bool(const QString&)>& isWindowTitle)
{
    return IsServerTopic(topic) || (isWindowTitle && isWindowTitle(topic));
}

}  // namespace eph
