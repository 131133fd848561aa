/*
 * Chooses one run mode from the arguments. --self-test wins over --integration-test, and --demo is
 * looked at only when neither applies.
 */
#include "app/process/CommandLine.h"

#include <limits>

namespace corvane {

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine command;
    if (arguments.contains(QLatin1String("--self-test"))) {
        command.run = Run::selfTest;
        return command;
    }
    const qsizetype integration = arguments.indexOf(QLatin1String("--integration-test"));
    // Without a following argument the switch is ignored and the user interface starts.
    if (integration >= 0 && integration + 1 < arguments.size()) {
        command.run = Run::integrationTest;
        command.port = parsePort(arguments.at(integration + 1));
        return command;
    }
    command.demo = arguments.contains(QLatin1String("--demo"));
    return command;
}

int64_t CommandLine::parsePort(QStringView text)
{
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return 0;

    // The magnitude may reach 2^63 for a negative value.
    const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    uint64_t magnitude = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return 0;
        const unsigned digit = c.unicode() - u'0';
        // Tests before multiplying, so magnitude cannot pass the limit. With 922337203685477580
        // read so far, a further 7 fits, while 8 fits only after a minus sign.
        if (magnitude > (limit - digit) / 10)
            return 0;
        magnitude = magnitude * 10 + digit;
    }
    // Negating while unsigned wraps instead of overflowing, so a magnitude of 2^63 becomes the
    // smallest int64_t.
    return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

} // namespace corvane
