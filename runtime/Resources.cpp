/*
 * Reads a whole embedded text into memory and cuts it at line feeds; a missing or empty resource
 * gives no lines.
 */
#include "Resources.h"

#include <QFile>

namespace forms {

std::vector<std::string> LoadLines(const std::string& resourceName)
{
    QFile file(QStringLiteral(":/") + QString::fromStdString(resourceName));
    std::vector<std::string> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    QByteArray text = file.readAll();
    if (text.isEmpty())
        return lines;
    // Without this, "a\nb\n" would split into three entries, the last one empty.
    if (text.endsWith('\n'))
        text.chop(1);
    for (const QByteArray& line : text.split('\n'))
        lines.emplace_back(line.constData(), static_cast<size_t>(line.size()));
    return lines;
}

} // namespace forms
