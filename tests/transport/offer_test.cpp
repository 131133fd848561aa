#include "transport/FTPTransport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane;

TEST(ShouldOffer, ServerCopyMustBeMoreThanASecondNewerThanLocalAndRecordedDates)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const double local = 1'700'000'000.0; // seconds since 1970
    const RemoteDate same = local - kReferenceDateOffset;
    const struct {
        RemoteDate remote;
        std::optional<RemoteDate> known;
        bool offered;
    } cases[] = {
        {same + 1.0, std::nullopt, false},
        {same + 1.5, std::nullopt, true},
        {same - 100, std::nullopt, false},
        {same + 500, same + 500, false},       // the recorded date itself
        {same + 500, same + 499, false},       // recorded one second before
        {same + 500, same + 498, true},        // recorded two seconds before
        {same + 500, same + 498.9, true},
        {same + 1.001, std::nullopt, true},     // just over the second
        {same + 500, same + 600, false},       // recorded later than the server date
        {same + 1.5, same + 0.4, true},        // both rules hold
        {same + 1.5, same + 0.5, false},       // the recorded date one second before
        {nan, std::nullopt, false},
        {same + 500, nan, false},
    };
    for (const auto &c : cases) {
        const Fingerprint fingerprint{3, local, 7};
        EXPECT_EQ(FTPTransport::shouldOffer(c.remote, fingerprint, c.known), c.offered)
            << "remote " << c.remote - same << ", known " << (c.known ? *c.known - same : -1);
    }
    EXPECT_FALSE(FTPTransport::shouldOffer(same + 500, Fingerprint{3, nan, 7}, std::nullopt));
}
