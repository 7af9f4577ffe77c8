// The written-only records (snapshot, database status, AI-squad sessions and listings, popup
// payloads and actions) and the two file records with their readers.
#include <gtest/gtest.h>

#include <string>

#include "records/ai_squad.h"
#include "records/export.h"
#include "records/json_text.h"
#include "records/popup.h"
#include "records/snapshot.h"

namespace orvane {
namespace {

using nlohmann::json;

// Compares written JSON with literals and feeds malformed input to the readers to check which
// single error they report. Text written straight from a record keeps declaration order, while the
// json value form comes out with sorted keys. Errors read from text end in a position and errors
// from a parsed value do not, so this helper cuts at " at line" and leaves an error without one
// whole, which lets one expected string serve both sources. The last test damages a task document
// byte by byte and checks that reading still ends in a record or a positioned error.
std::string error_cause(const std::string& error) {
    return error.substr(0, error.find(" at line"));
}

// Nothing is dropped from the text on a day without data: empty lists are written as [] and an
// unset backup date as null.
TEST(Snapshot, EmptyDayLayout) {
    Snapshot snapshot;
    snapshot.logical_today = "2026-03-01";
    // The path mixes backslashes with a non-ASCII character: backslashes are doubled in the
    // output, while the character goes out as raw UTF-8 and not as a numeric escape.
    snapshot.backup_status = DbStatus{true, "C:\\Users\\张\\velloran.db", std::nullopt, 0};
    // The nested settings must be the same text that settings_to_json gives on its own, so the
    // expected string is assembled from it and a changed default needs no edit here.
    EXPECT_EQ(
        snapshot_to_json(snapshot),
        R"({"logicalToday":"2026-03-01","todayTasks":[],"rolloverTasks":[],"upcomingTasks":[],)"
        R"("todayFocusedSec":0,"settings":)" +
            settings_to_json(settings_default()) +
            R"(,"backupStatus":{"dbOk":true,"dbPath":"C:\\Users\\张\\velloran.db",)"
            R"("lastBackupAt":null,"backupCount":0}})");
    std::string status;
    serialize_db_status_json(DbStatus{false, "/d", "2026-02-28", 7}, status);
    EXPECT_EQ(status,
              R"({"dbOk":false,"dbPath":"/d","lastBackupAt":"2026-02-28","backupCount":7})");
}

// Leaves the members it does not set at their defaults, so unset optionals show up as null and
// repo and stage as empty strings. The elapsed time agrees with the timestamps, 1700000060 -
// 1700000000 = 60, and toolCalls holds the largest u32, which a signed 32-bit writer would turn
// negative.
AiSquadSession bare_session() {
    AiSquadSession session;
    session.session_id = "s";
    session.tool = "claude";
    session.status = AiSquadStatus::needs_approval;
    session.started_at = 1700000000;
    session.updated_at = 1700000060;
    session.elapsed_secs = 60;
    session.tool_calls = 4294967295u;
    return session;
}

TEST(AiSquadSession, CompactAndValueForms) {
    const AiSquadSession session = bare_session();
    // The source object is written even when all five of its members are null.
    EXPECT_EQ(ai_squad_session_to_json(session),
              R"({"sessionId":"s","tool":"claude","repo":"","stage":"","status":"needs_approval",)"
              R"("prompt":null,"errorMsg":null,"boundTaskId":null,"startedAt":1700000000,)"
              R"("updatedAt":1700000060,"elapsedSecs":60,"promoted":false,"toolCalls":4294967295,)"
              R"("source":{"sourceApp":null,"sourceBundleId":null,"sourceWindowTitle":null,)"
              R"("sourcePid":null,"sourceCwd":null}})");
    // The same record as a json value: boundTaskId now leads, updatedAt closes, and inside source
    // sourceCwd moves ahead of sourcePid. The two forms differ as strings although the data is
    // equal.
    EXPECT_EQ(
        write_json_compact(serialize_ai_squad_session_value(session)),
        R"({"boundTaskId":null,"elapsedSecs":60,"errorMsg":null,"promoted":false,"prompt":null,)"
        R"("repo":"","sessionId":"s","source":{"sourceApp":null,"sourceBundleId":null,)"
        R"("sourceCwd":null,"sourcePid":null,"sourceWindowTitle":null},"stage":"",)"
        R"("startedAt":1700000000,"status":"needs_approval","tool":"claude",)"
        R"("toolCalls":4294967295,"updatedAt":1700000060})");
    EXPECT_EQ(ai_squad_list_to_json(AiSquadList{}),
              R"({"sessions":[],"filteredShortChatCount":0,"totalTracked":0})");
    // The first 45 characters are enough to show that filteredShortChatCount sorts ahead of
    // sessions and that the nested session is sorted too, since it begins with boundTaskId.
    EXPECT_EQ(write_json_compact(serialize_ai_squad_list_value(AiSquadList{{session}, 2, 5}))
                  .substr(0, 45),
              R"({"filteredShortChatCount":2,"sessions":[{"bou)");
    // The words stand in enumerator order because the loop casts 0 to 4 to the enum; moving an
    // enumerator without its word fails here.
    const char* words[] = {"needs_approval", "failed", "completed", "running", "idle"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ai_squad_status_to_value(static_cast<AiSquadStatus>(i)), words[i]);
    }
    // Comparison follows the enumerator order, so an ascending sort puts needs_approval ahead of
    // idle.
    EXPECT_LT(AiSquadStatus::needs_approval, AiSquadStatus::idle);
}

TEST(AiSquadEventInput, BothSourcesAgree) {
    // No case holds more than one wrong value, because the two sources visit keys in different
    // orders and could then report different errors. 4294967296 is one past the largest u32. Keys
    // match by exact case and spelling, so SessionId is skipped as unknown and sessionId counts as
    // missing. Missing fields are named in declaration order: {} reports sessionId, not tool.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"sessionId":"s","tool":"t","toolCalls":4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"sessionId":"s","tool":"t","toolCalls":-1})",
         "invalid value: integer `-1`, expected u32"},
        {R"({"sessionId":null,"tool":"t"})", "invalid type: null, expected a string"},
        {R"({"tool":"t"})", "missing field `sessionId`"},
        {R"({})", "missing field `sessionId`"},
        {R"({"SessionId":"s","tool_calls":3,"tool":"t"})", "missing field `sessionId`"},
        {R"(["s"])", "invalid length 1, expected struct AiSquadEventInput with 14 elements"},
        {R"([])", "invalid length 0, expected struct AiSquadEventInput with 14 elements"},
        {"3", "invalid type: integer `3`, expected struct AiSquadEventInput"},
    };
    for (const auto& [text, error] : cases) {
        // The value reader's error is compared whole, which also proves that it carries no
        // position.
        EXPECT_EQ(ai_squad_event_input_from_value(json::parse(text)).error(), error) << text;
        EXPECT_EQ(error_cause(deserialize_ai_squad_event_input(text).error()), error) << text;
    }
    // Only the first two of the 14 elements are required, so an array may stop after them. The
    // short array, an object with its keys swapped and an array padded with nulls must give equal
    // records: absent and null mean the same here.
    const auto two = ai_squad_event_input_from_value(json::parse(R"(["s","t"])"));
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(deserialize_ai_squad_event_input(R"({"tool":"t","sessionId":"s"})").value(), *two);
    EXPECT_EQ(deserialize_ai_squad_event_input(
                  R"(["s","t",null,null,null,null,null,null,null,null,null,null,null,null])")
                  .value(),
              *two);
    // toolCalls takes the u32 maximum, one below the refused 4294967296, while sourcePid is signed
    // and takes -1.
    const auto full = deserialize_ai_squad_event_input(
        R"({"sessionId":"s","tool":"t","toolCalls":4294967295,"sourcePid":-1,"repo":"r"})");
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->tool_calls, 4294967295u);
    EXPECT_EQ(full->source_pid, -1);
    // A null still counts as a given value, so the second repo is a duplicate. Column 19 is the
    // closing quote of that second key, and the error comes before the missing sessionId can be
    // noticed, which happens at the closing brace. A parsed value cannot show this, as json::parse
    // has already merged equal keys.
    EXPECT_EQ(deserialize_ai_squad_event_input(R"({"repo":null,"repo":"r"})").error(),
              "duplicate field `repo` at line 1 column 19");
}

TEST(AiIntegration, CompactForms) {
    // The initializers follow member order; installed and connected differ, so a writer that
    // swapped the two booleans would fail the comparison.
    AiIntegrationStatus status{"claude-code", "Claude Code", "Claude Code", "/h/.claude.json",
                               "mcp",         true,          false};
    EXPECT_EQ(
        integration_status_list_to_json({status}),
        R"([{"id":"claude-code","tool":"Claude Code","name":"Claude Code",)"
        R"("configPath":"/h/.claude.json","integrationMode":"mcp","installed":true,"connected":false}])");
    AiIntegrationInfo info;
    info.port = 21740;
    // The cut at 58 characters falls after the first letter of the next key, so the port is
    // checked as a complete number followed by a comma.
    EXPECT_EQ(ai_integration_info_to_json(info).substr(0, 58),
              R"({"enabled":false,"running":false,"host":"","port":21740,"b)");
}

TEST(Popups, ReadAndWrite) {
    // taskId and dockEdge are absent on input and come back as null, so five keys read become
    // seven keys written.
    const auto payload = reminder_popup_payload_from_value(json::parse(
        R"({"kind":"periodic","id":"preview-periodic","title":"t","subtitle":"s","isPreview":true})"));
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(
        reminder_popup_payload_to_json(*payload),
        R"({"kind":"periodic","id":"preview-periodic","title":"t","subtitle":"s","taskId":null,)"
        R"("isPreview":true,"dockEdge":null})");
    // Six elements are enough in the array form, because the seventh, dockEdge, is optional.
    EXPECT_EQ(
        reminder_popup_payload_visit_seq(json::parse(R"(["task","i","t","s",null,false])"))->kind,
        "task");

    // opacity arrives as the integer 1 and leaves as 1.0, since the member is a floating-point
    // number that also accepts integers. dockEdge is not checked against a set of names, so "x"
    // passes.
    const auto preview = capsule_preview_payload_from_value(json::parse(
        R"({"kind":"size","capsuleSize":"large","dockEdge":"x","opacity":1,"locale":null,"runId":5})"));
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(
        capsule_preview_payload_to_json(*preview),
        R"({"kind":"size","capsuleSize":"large","dockEdge":"x","opacity":1.0,"locale":null,"runId":5})");

    // The reported length is the index of the first required element that is missing: with five
    // elements that is isPreview at index 5. Too many elements is a separate error that counts the
    // whole array, 8 here.
    const std::pair<std::string, std::string> reminder_cases[] = {
        {R"(["a","b","c","d",null])",
         "invalid length 5, expected struct ReminderPopupPayload with 7 elements"},
        {R"(["a","b","c","d",null,true,null,1])",
         "invalid length 8, expected fewer elements in array"},
        {R"({"kind":"k","id":"i","title":"t","subtitle":"s","isPreview":1})",
         "invalid type: integer `1`, expected a boolean"},
        {"null", "invalid type: null, expected struct ReminderPopupPayload"},
    };
    for (const auto& [text, error] : reminder_cases) {
        EXPECT_EQ(reminder_popup_payload_from_value(json::parse(text)).error(), error) << text;
    }
    // The last case has two wrong values: sorted key order reaches opacity before runId although
    // runId is written first. The missing kind is not reported there, since absent fields are
    // looked for only after the visit.
    const std::pair<std::string, std::string> preview_cases[] = {
        {R"(["a","b","c",1,null])",
         "invalid length 5, expected struct CapsulePreviewPayload with 6 elements"},
        {R"({"kind":"k","capsuleSize":"c","dockEdge":"d","opacity":1,"runId":-5})",
         "invalid value: integer `-5`, expected u64"},
        {R"({"kind":"k","capsuleSize":"c","dockEdge":"d","opacity":1})", "missing field `runId`"},
        {R"({"capsuleSize":"c","dockEdge":"d","opacity":1})", "missing field `kind`"},
        {R"({"runId":"x","opacity":"y"})", "invalid type: string \"y\", expected f64"},
    };
    for (const auto& [text, error] : preview_cases) {
        EXPECT_EQ(capsule_preview_payload_from_value(json::parse(text)).error(), error) << text;
    }
    EXPECT_EQ(reminder_popup_action_to_json(
                  ReminderPopupAction{"dismiss", "periodic", "r", std::nullopt, true}),
              R"({"action":"dismiss","kind":"periodic","id":"r","taskId":null,"isPreview":true})");
}

TEST(ApiDiscoveryFile, ReadsAndRefuses) {
    const ApiDiscoveryFile file{"127.0.0.1", 21741, "abc", 4242, "0.1.7"};
    const std::string pretty = api_discovery_file_to_pretty(file);
    EXPECT_EQ(pretty,
              "{\n  \"host\": \"127.0.0.1\",\n  \"port\": 21741,\n  \"token\": \"abc\",\n"
              "  \"pid\": 4242,\n  \"version\": \"0.1.7\"\n}");
    EXPECT_EQ(deserialize_api_discovery_file(pretty).value(), file);
    EXPECT_EQ(deserialize_api_discovery_file(R"(["127.0.0.1",21741,"abc",4242,"0.1.7"])").value(),
              file);
    // Keys may come in another order, the unknown x is skipped, and zero or empty values pass.
    EXPECT_EQ(deserialize_api_discovery_file(
                  R"({"version":"v","x":1,"pid":0,"token":"","port":0,"host":"h"})")
                  ->port,
              0);
    // Columns count from 1: in {"port":65536} the number fills columns 9 to 13 and the error names
    // 13. A wrong value is raised at once, so these texts can leave out the other required keys.
    // -0 is read as the floating-point number -0.0 and so refused as an integer. A sixth array
    // element is met at its own first character, column 18.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"port":65536})", "invalid value: integer `65536`, expected u16 at line 1 column 13"},
        {R"({"port":-1})", "invalid value: integer `-1`, expected u16 at line 1 column 10"},
        {R"({"port":21740.0})",
         "invalid type: floating point `21740.0`, expected u16 at line 1 column 15"},
        {R"({"port":-0})", "invalid type: floating point `-0.0`, expected u16 at line 1 column 10"},
        {R"({"pid":4294967296})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 17"},
        {R"(["h",1,"t",2])",
         "invalid length 4, expected struct ApiDiscoveryFile with 5 elements at line 1 column 13"},
        {R"(["h",1,"t",2,"v",6])", "trailing characters at line 1 column 18"},
        {R"({"host":"h","host":"h"})", "duplicate field `host` at line 1 column 18"},
    };
    for (const auto& [text, error] : cases) {
        EXPECT_EQ(deserialize_api_discovery_file(text).error(), error) << text;
    }
}

TEST(ExportPayload, PrettyDocumentReadsBack) {
    ExportPayload payload;
    payload.exported_at = "2026-03-01T10:00:00+08:00";
    Task task;
    task.id = "t1";
    task.title = "T";
    task.priority = "P2";
    task.scheduled_date = "2026-03-01";
    task.status = "pending";
    task.created_at = task.updated_at = "c";
    task.subtasks = {Subtask{"s1", "t1", "x", false, 0, "c"}};
    payload.tasks = {task};
    const std::string text = export_payload_to_pretty(payload);
    // rfind with position 0 tests only the start of the text, so a result of 0 means that the
    // prefix matches.
    EXPECT_EQ(
        text.rfind("{\n  \"version\": 1,\n  \"exportedAt\": \"2026-03-01T10:00:00+08:00\",\n  \"",
                   0),
        0u);
    // Nested records are indented by their real depth, two spaces a level: settings keys at 4, a
    // reminder's braces at 6 and its keys at 8, a quiet range's braces at 10 and its keys at 12. A
    // writer that restarted at depth 0 for a nested record would fail these searches.
    EXPECT_NE(text.find("\n  \"settings\": {\n    \"opacity\": 0.92,\n"), std::string::npos);
    EXPECT_NE(text.find("\n      {\n        \"id\": \"rest-default\",\n"), std::string::npos);
    EXPECT_NE(text.find("\n          {\n            \"startTime\": \"12:00\",\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n  \"tasks\": [\n    {\n      \"id\": \"t1\",\n"), std::string::npos);
    EXPECT_NE(text.find("\n      \"subtasks\": [\n        {\n          \"id\": \"s1\",\n"),
              std::string::npos);
    EXPECT_EQ(text.back(), '}');
    EXPECT_EQ(deserialize_export_payload(text).value(), payload);
}

TEST(ExportPayload, Errors) {
    const std::string settings = settings_to_json(settings_default());
    // A valid settings text is spliced in where reading must get past it to reach tasks. Nested
    // errors surface unchanged: an empty settings object reports its own missing opacity without
    // naming the settings key.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"version":1,"exportedAt":"x","tasks":[]})", "missing field `settings`"},
        {R"({"exportedAt":"x","tasks":[]})", "missing field `version`"},
        {R"({"version":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"version":2,"exportedAt":"x","settings":)" + settings + R"(,"tasks":null})",
         "invalid type: null, expected a sequence"},
        {R"({"version":2,"exportedAt":"x","settings":{},"tasks":[]})", "missing field `opacity`"},
        {R"("doc")", "invalid type: string \"doc\", expected struct ExportPayload"},
        {R"([1,"x"])", "invalid length 2, expected struct ExportPayload with 4 elements"},
    };
    for (const auto& [text, error] : cases) {
        EXPECT_EQ(error_cause(deserialize_export_payload(text).error()), error) << text;
    }
    // Version 2 is read just like version 1, so a caller that depends on the version has to
    // compare it itself.
    const auto empty = deserialize_export_payload(R"({"version":2,"exportedAt":"","settings":)" +
                                                  settings + R"(,"tasks":[]})");
    ASSERT_TRUE(empty.has_value()) << empty.error();
    EXPECT_EQ(empty->version, 2u);
    EXPECT_TRUE(empty->tasks.empty());
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// Every prefix and every one-byte change of a real document is read without harm: the reader
// either gives a record back or one positioned error inside the text.
TEST(Task, DamagedDocumentsFailCleanly) {
    Task task;
    task.id = "t1";
    // The content brings in what damage can split: a three-byte UTF-8 character, escaped quotes,
    // an escaped newline and, in the subtask, a backslash.
    task.title = "写 \"plan\"\n";
    task.estimated_min = -5;
    task.subtasks = {Subtask{"s1", "t1", "x\\y", true, 1, "c"}};
    std::string text;
    serialize_task_pretty(task, text);
    // The last " column " is taken because the position ends the message, and 8 skips those eight
    // characters to reach the digits. The column is held against the size of the whole text, a
    // loose bound that also fits later lines.
    const auto position_is_inside = [](const std::string& error, const std::string& damaged) {
        const auto at = error.rfind(" column ");
        return at != std::string::npos && error.find(" at line ") != std::string::npos &&
               std::stoul(error.substr(at + 8)) <= damaged.size();
    };
    // The length stops one short of the full text, so each prefix, the empty one included, lacks
    // at least the closing brace and must be refused.
    for (std::size_t length = 0; length < text.size(); ++length) {
        const std::string prefix = text.substr(0, length);
        const auto read = deserialize_task(prefix);
        ASSERT_FALSE(read.has_value()) << length;
        EXPECT_TRUE(position_is_inside(read.error(), prefix)) << read.error();
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
        // The replacements disturb strings, containers and escapes, or put in a zero byte or 0xff,
        // which never occurs in UTF-8.
        for (char replacement : {'"', '{', ']', ',', '\\', '\0', '\xff'}) {
            std::string damaged = text;
            damaged[at] = replacement;
            const auto read = deserialize_task(damaged);
            // Some changes leave a valid document, such as a letter of the title turned into a
            // brace. The record then differs from the original, so it is compared with itself
            // after a write and a second read.
            if (read) {
                EXPECT_EQ(deserialize_task(task_to_json(*read)).value(), *read);
            } else {
                EXPECT_TRUE(position_is_inside(read.error(), damaged)) << read.error();
            }
            // The general parser knows no fields, so it can accept text that the task reader
            // refuses, such as one with a damaged key. Its failures are passed over here; only
            // accepted values are written and read again.
            const auto value = parse_json_text(damaged);
            if (value) {
                EXPECT_EQ(parse_json_text(write_json_compact(*value)).value(), *value);
            }
        }
    }
}

}  // namespace
}  // namespace orvane
