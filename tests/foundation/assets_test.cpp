/*
 * Checks the packed page assets at two levels: lookup of one entry's unpacked bytes by its exact
 * key, and the serving rules that turn a request path into an entry, with /index.html as the
 * fallback. Tests of the real contents go through table(), while the damage test builds a small
 * table from Brotli streams made by compress(). Script hashes are recomputed from the unpacked
 * bytes and compared with the reported ones, and the last test pins where such hashes go in the
 * policy header.
 */
#include "config/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "common/sha256.h"
#include "config/csp.h"

namespace orvane {
namespace {

const AssetTable& table() { return packed_asset_table(); }

TEST(PackedAssets, TableIsSortedAndHoldsThePage) {
    ASSERT_FALSE(table().entries.empty());
    // Starting at 1 gives each entry a predecessor, and the strict comparison rules out duplicate
    // keys as well as disorder.
    for (std::size_t i = 1; i < table().entries.size(); ++i) {
        EXPECT_LT(table().entries[i - 1].key, table().entries[i].key);
    }
    for (const PackedEntry& entry : table().entries) EXPECT_TRUE(entry.key.starts_with("/"));
    auto page = packed_asset("/index.html");
    ASSERT_TRUE(page);
    EXPECT_NE(page->find("<div id=\"root\"></div>"), std::string::npos);
    EXPECT_NE(page->find("bg-transparent overflow-hidden antialiased"), std::string::npos);
    EXPECT_TRUE(packed_asset("/favicon.png"));
}

TEST(PackedAssets, ServingRules) {
    auto index = packed_asset("/index.html");
    ASSERT_TRUE(index);
    std::string script_key;
    for (const PackedEntry& entry : table().entries) {
        if (entry.key.ends_with(".js")) script_key = std::string(entry.key);
    }
    // With no script found, the cases built from script_key would request "" and "/" and expect an
    // empty key, so the test stops here.
    ASSERT_FALSE(script_key.empty());

    struct Case {
        std::string request;
        std::string key;
    };
    // Unknown paths get the page instead of a miss, and case matters: /favicon.png answers as
    // itself, /FAVICON.png as /index.html.
    const Case cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/index.html?view=quick-capture", "/index.html"},
        {"/index.html#top", "/index.html"},
        {"/settings", "/index.html"},
        {"/INDEX.HTML", "/index.html"},  // not found under that key: the fallback answers
        {"/index", "/index.html"},
        {script_key, script_key},
        {script_key + "/", script_key},  // one trailing slash is dropped
        {"/favicon.png", "/favicon.png"},
        {"/FAVICON.png", "/index.html"},
    };
    for (const Case& c : cases) {
        auto served = serve_asset(table(), c.request);
        ASSERT_TRUE(served) << c.request;
        EXPECT_EQ(served->key, c.key) << c.request;
    }
    EXPECT_EQ(serve_asset(table(), "/")->bytes, *index);
    EXPECT_EQ(serve_asset(table(), "/")->content_type, "text/html; charset=utf-8");
    EXPECT_EQ(serve_asset(table(), script_key)->content_type, "text/javascript; charset=utf-8");
}

// Lookup by key applies none of the serving rules: "/settings" and "" get the page from
// serve_asset but nothing here, and a trailing slash is not dropped.
TEST(PackedAssets, LookupIsExact) {
    EXPECT_FALSE(packed_asset("/INDEX.HTML"));
    EXPECT_FALSE(packed_asset("index.html"));
    EXPECT_FALSE(packed_asset("/index.html/"));
    EXPECT_FALSE(packed_asset("/settings"));
    EXPECT_FALSE(packed_asset(""));
}

TEST(PackedAssets, EveryScriptHasItsHashAndNothingElseHasOne) {
    std::vector<std::string> expected;
    for (const PackedEntry& entry : table().entries) {
        auto bytes = packed_asset(entry.key);
        ASSERT_TRUE(bytes) << entry.key;
        if (entry.key.ends_with(".js")) expected.push_back(sha256_hash_source(*bytes));
    }
    // The hashes were gathered in key order, but the reported list is ordered by hash text, and
    // vectors compare element by element.
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> hashes = page_script_hashes("/index.html");
    EXPECT_EQ(hashes, expected);
    // 53 is two quotes, the 7 characters of "sha256-" and the 44 Base64 characters of a 32-byte
    // digest.
    for (const std::string& hash : hashes) EXPECT_EQ(hash.size(), 53u) << hash;
    EXPECT_TRUE(std::is_sorted(hashes.begin(), hashes.end()));
}

std::string compress(const std::string& text) {
    std::size_t size = BrotliEncoderMaxCompressedSize(text.size());
    std::string out(size, '\0');
    // size goes in as the buffer's capacity and comes back as the number of bytes written, which
    // the resize below trims to.
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const uint8_t*>(text.data()), &size,
                          reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

TEST(PackedAssets, DamagedStreamCountsAsMissing) {
    std::string good = compress("<html>fallback</html>");
    std::string page = compress("<html>page</html>");
    std::string bad = page;
    bad.resize(bad.size() / 2);  // truncated stream
    std::string junk = "\xff\xff\xff\xff not brotli";
    // Points into the string's own buffer, so good, bad and junk must outlive the table and stay
    // unchanged while it is used.
    auto bytes = [](const std::string& s) {
        return reinterpret_cast<const unsigned char*>(s.data());
    };
    // Keys are kept in ascending order, the same order the first test demands of the packed table.
    const PackedEntry entries[] = {
        {"/broken.html", bytes(bad), bad.size()},
        {"/index.html", bytes(good), good.size()},
        {"/junk.js", bytes(junk), junk.size()},
    };
    AssetTable fake{entries, {}, {}};
    EXPECT_FALSE(packed_asset(fake, "/broken.html"));
    EXPECT_FALSE(packed_asset(fake, "/junk.js"));
    EXPECT_EQ(*packed_asset(fake, "/index.html"), "<html>fallback</html>");
    // A damaged entry is passed over by the serving rules as if it were absent.
    EXPECT_EQ(serve_asset(fake, "/broken")->key, "/index.html");
    EXPECT_EQ(serve_asset(fake, "/junk.js")->key, "/index.html");

    // When the fallback page is itself damaged there is nothing left to serve, so the answer is
    // empty.
    const PackedEntry only_bad[] = {{"/index.html", bytes(bad), bad.size()}};
    EXPECT_FALSE(serve_asset(AssetTable{only_bad, {}, {}}, "/"));
}

TEST(ContentSecurityPolicy, DirectivesAndHashes) {
    EXPECT_EQ(content_security_policy(),
              "default-src 'self'; "
              "connect-src 'self' ipc: http://ipc.localhost http://127.0.0.1:* http://localhost:*; "
              "img-src 'self' asset: http://asset.localhost blob: data:; "
              "style-src 'self' 'unsafe-inline'; script-src 'self'; font-src 'self' data:");
    // Searching through to "; font-src" proves that the hashes follow 'self' inside script-src and
    // that nothing else comes after them there.
    std::string header = content_security_policy_header({"'sha256-a'", "'sha256-b'"});
    EXPECT_NE(header.find("script-src 'self' 'sha256-a' 'sha256-b'; font-src"), std::string::npos);
    EXPECT_FALSE(header.ends_with(";"));
}

}  // namespace
}  // namespace orvane
