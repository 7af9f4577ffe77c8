// Helpers shared by the store suites: a temporary directory and a store on a fixed clock and zone.
#pragma once

#include <memory>
#include <string>

#include "common/clock.h"
#include "common/local_zone.h"
#include "common/time_format.h"
#include "db/database.h"
#include "records/settings.h"
#include "records/snapshot.h"
#include "records/task.h"
#include "support/temp_dir.h"

namespace orvane {

using testing::TempDir;

inline SysTime at(std::string_view rfc3339) { return parse_instant(rfc3339).value(); }

inline std::shared_ptr<const LocalZone> zone_named(const std::string& name) {
    return named_local_zone(name).value();
}

// A store in a fresh directory whose clock reads `start` and whose zone is `zone_name`.
struct StoreFixture {
    explicit StoreFixture(std::string_view start = "2025-03-10T12:00:00+00:00",
                          const std::string& zone_name = "Europe/Berlin")
        : clock(std::make_shared<FixedClock>(at(start))),
          db(Database::open(dir.path(), StoreTime{clock, zone_named(zone_name)}).value()) {}

    TempDir dir;
    std::shared_ptr<FixedClock> clock;
    Database db;
};

}  // namespace orvane
