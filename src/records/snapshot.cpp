// The compact forms of the snapshot and the database status.
#include "records/snapshot.h"

#include "records/record_fields.h"

namespace orvane {

void serialize_db_status_json(const DbStatus& status, std::string& out) {
    Codec<DbStatus>::write_compact(out, status);
}

std::string snapshot_to_json(const Snapshot& snapshot) { return to_compact_json(snapshot); }

}  // namespace orvane
