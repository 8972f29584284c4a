/*
 * Keeps a tree of keys and typed values in one SQLite file. The keys table holds every key path of
 * each hive, and the vals table holds the named values under those keys. Each public method
 * normalises the key path, opens a Transaction on the shared connection under the mutex, runs
 * statements through the Statement wrapper, and commits; any early return rolls back. A value can
 * only be written under an existing key row, and createKey inserts every ancestor path. Locks are
 * a Dword flag plus a holder value carrying a process identity, so a lock left by an ended process
 * can be taken over.
 */
#include "platform/linux/registry/SqliteRegistryStore.h"

#include "platform/linux/registry/ProcessIdentity.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk {
namespace {

// Value types keep the numbers the registry tools of the other platform use,
// so that a look into the file with sqlite3 reads familiar.
constexpr int kTypeSz = 1;
constexpr int kTypeDword = 4;

// Waits this long for another process's transaction before giving up.
constexpr int kBusyTimeoutMs = 10000;

// CurrentUser is stored as 1 and any other hive as 2, so the hive column keeps the trees apart
// within the same tables.
int hiveNumber(RegistryHive hive) {
    return hive == RegistryHive::CurrentUser ? 1 : 2;
}

// "\Software\\Pellor\" -> "Software\Pellor": empty components are dropped.
std::string normalise(const std::string& key) {
    std::string out;
    std::size_t start = 0;
    // The loop runs once more when start equals the size, so the last component is appended even
    // without a trailing backslash. For the four characters A, \, \, B it takes A (end 1), skips
    // an empty piece (end 2) and takes B (end 4); start then becomes 5 and the loop stops, giving
    // A\B.
    while (start <= key.size()) {
        std::size_t end = key.find('\\', start);
        if (end == std::string::npos)
            end = key.size();
        if (end > start) {
            if (!out.empty())
                out += '\\';
            out.append(key, start, end - start);
        }
        start = end + 1;
    }
    return out;
}

// SQLite's substr() counts characters, not bytes.
int utf8Length(const std::string& text) {
    int length = 0;
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte ä followed
    // by a backslash gives 2, the length substr() needs for a prefix.
    for (unsigned char c : text)
        length += (c & 0xC0) != 0x80;
    return length;
}

// One prepared statement, finalised when it goes out of scope.
class Statement {
public:
    // A failed prepare leaves ok_ false, and every later bind and step then does nothing, so a
    // chain of calls can be checked once through ok() at the end.
    Statement(sqlite3* db, const char* sql) {
        ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the bound string may be a temporary
        // such as path.substr().
        ok_ = ok_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    Statement& bind(int index, long long number) {
        ok_ = ok_ && sqlite3_bind_int64(stmt_, index, number) == SQLITE_OK;
        return *this;
    }
    // True while a row is there; done() tells a clean end from an error.
    bool step() {
        if (!ok_)
            return false;
        int rc = sqlite3_step(stmt_);
        // A row and a clean end both keep ok_ true; any other result code clears it and stops
        // later steps.
        ok_ = rc == SQLITE_ROW || rc == SQLITE_DONE;
        return rc == SQLITE_ROW;
    }
    bool ok() const { return ok_; }
    long long number(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) const {
        // The text is fetched before sqlite3_column_bytes so that the byte count matches the
        // converted text; a NULL column gives an empty string.
        auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return data ? std::string(data,
                                  static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }
    int type(int column) const { return sqlite3_column_type(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = false;
};

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool keyRowExists(sqlite3* db, int hive, const std::string& key) {
    // An empty path is the hive itself, which exists without a row.
    if (key.empty())
        return true;
    Statement st(db, "SELECT 1 FROM keys WHERE hive = ?1 AND path = ?2");
    st.bind(1, hive).bind(2, key);
    return st.step();
}

std::optional<RegistryValue> valueRow(sqlite3* db, int hive, const std::string& key,
                                      const std::string& name, bool& ok) {
    Statement st(db, "SELECT type, data FROM vals WHERE hive = ?1 AND path = ?2 AND name = ?3");
    st.bind(1, hive).bind(2, key).bind(3, name);
    bool found = st.step();
    ok = st.ok();
    // When there is no row, ok still carries the statement's state, so a caller can tell a missing
    // value (ok true) from a failed query (ok false).
    if (!found)
        return std::nullopt;
    RegistryValue value;
    // Any stored type other than kTypeSz is read as a Dword, and its 64-bit column is narrowed to
    // 32 bits.
    if (st.number(0) == kTypeSz) {
        value.type = RegistryValueType::Sz;
        value.text = st.text(1);
    } else {
        value.type = RegistryValueType::Dword;
        value.dword = static_cast<std::int32_t>(st.number(1));
    }
    return value;
}

bool putValue(sqlite3* db, int hive, const std::string& key, const std::string& name,
              const RegistryValue& value) {
    // INSERT OR REPLACE overwrites the type and data of an existing value. The key row is not
    // checked here; callers check it first.
    Statement st(db, "INSERT OR REPLACE INTO vals(hive, path, name, type, data) "
                     "VALUES(?1, ?2, ?3, ?4, ?5)");
    st.bind(1, hive).bind(2, key).bind(3, name);
    if (value.type == RegistryValueType::Sz)
        st.bind(4, kTypeSz).bind(5, value.text);
    else
        st.bind(4, kTypeDword).bind(5, static_cast<long long>(value.dword));
    st.step();
    return st.ok();
}

bool removeValue(sqlite3* db, int hive, const std::string& key, const std::string& name) {
    Statement st(db, "DELETE FROM vals WHERE hive = ?1 AND path = ?2 AND name = ?3");
    st.bind(1, hive).bind(2, key).bind(3, name);
    st.step();
    // Deleting a name that is not there counts as failure, so deleteValue returns false for a
    // missing value.
    return st.ok() && sqlite3_changes(db) > 0;
}

// True when the lock value records no holder, or one that no longer runs.
bool holderGone(const std::optional<RegistryValue>& holder) {
    // A holder that is missing, is not a string, or names an ended process leaves the lock free to
    // take.
    return !holder || holder->type != RegistryValueType::Sz || !processIdentityAlive(holder->text);
}

} // namespace

// BEGIN ... COMMIT around one operation; rolls back unless committed. Writes
// take the write lock at once (IMMEDIATE), so that a read followed by a write
// in the same operation cannot be overtaken by another process.
class SqliteRegistryStore::Transaction {
public:
    // A null connection leaves open_ false, so every operation on a store that failed to open
    // returns its failure value.
    Transaction(sqlite3* db, bool write) : db_(db) {
        open_ = db_ && exec(db_, write ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    ~Transaction() {
        if (open_)
            exec(db_, "ROLLBACK");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool ok() const { return open_; }
    bool commit() {
        if (!open_)
            return false;
        // open_ is cleared before COMMIT so that the destructor never rolls back a second time; a
        // failed COMMIT is rolled back here instead.
        open_ = false;
        if (exec(db_, "COMMIT"))
            return true;
        exec(db_, "ROLLBACK");
        return false;
    }

private:
    sqlite3* db_;
    bool open_ = false;
};

SqliteRegistryStore::SqliteRegistryStore(const std::string& path) : path_(path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        // Only a folder made here gets owner-only rights; an existing folder keeps its own.
        fs::permissions(folder, fs::perms::owner_all, ec);
    }
    // Create the file ourselves so that it never exists with wider rights.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // When the file cannot be created or opened, db_ stays null and isOpen() reports false.
    if (fd < 0)
        return;
    ::fchmod(fd, 0600);
    ::close(fd);

    // The fchmod above also narrows a file that already existed with wider rights. The open flags
    // lack SQLITE_OPEN_CREATE because the file exists by now, and FULLMUTEX makes SQLite serialise
    // use of the connection.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 may return a handle even when it fails, so that handle is closed before
        // being dropped.
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // While another process holds a lock, statements retry for up to ten seconds before returning
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // WAL lets readers go on while another process writes; when the switch
    // is refused the store still works in the default journal mode.
    exec(db_, "PRAGMA journal_mode=WAL");
    exec(db_, "PRAGMA synchronous=NORMAL");
    Transaction tx(db_, true);
    // COLLATE NOCASE on path and name makes lookups ignore ASCII case, so Software and SOFTWARE
    // name the same key. The data column has no declared type, so it holds text for Sz and
    // integers for Dword.
    bool ok = tx.ok() &&
              exec(db_, "CREATE TABLE IF NOT EXISTS keys("
                        " hive INTEGER NOT NULL, path TEXT NOT NULL COLLATE NOCASE,"
                        " PRIMARY KEY(hive, path)) WITHOUT ROWID") &&
              exec(db_, "CREATE TABLE IF NOT EXISTS vals("
                        " hive INTEGER NOT NULL, path TEXT NOT NULL COLLATE NOCASE,"
                        " name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data,"
                        " PRIMARY KEY(hive, path, name)) WITHOUT ROWID") &&
              tx.commit();
    // A store whose tables could not be made is closed, so isOpen() is false rather than every
    // later query failing one by one.
    if (!ok) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

SqliteRegistryStore::~SqliteRegistryStore() {
    // sqlite3_close does nothing for a null handle, so a store that never opened needs no check
    // here.
    sqlite3_close(db_);
}

std::string SqliteRegistryStore::defaultPath() {
    std::string base;
    // An empty variable counts as unset, and when neither variable is set the path is relative to
    // the working folder.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = ".";
    return base + "/Pellor/registry.sqlite";
}

bool SqliteRegistryStore::keyExists(RegistryHive hive, const std::string& key) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_, false);
    return tx.ok() && keyRowExists(db_, hiveNumber(hive), normalise(key));
}

bool SqliteRegistryStore::createKey(RegistryHive hive, const std::string& key) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_, true);
    if (!tx.ok())
        return false;
    std::string path = normalise(key);
    // Every key above it too, as opening one component at a time would.
    for (std::size_t end = 0; end != std::string::npos && !path.empty();) {
        // end starts at 0 and each find begins one past it. For A\B\C this inserts A (end 1), then
        // A\B (end 3); when find gives npos, substr takes the whole A\B\C and the loop stops. OR
        // IGNORE lets existing ancestors pass, and an empty path inserts nothing and just commits.
        end = path.find('\\', end + 1);
        Statement st(db_, "INSERT OR IGNORE INTO keys(hive, path) VALUES(?1, ?2)");
        st.bind(1, hiveNumber(hive)).bind(2, path.substr(0, end));
        st.step();
        if (!st.ok())
            return false;
    }
    return tx.commit();
}

bool SqliteRegistryStore::deleteKey(RegistryHive hive, const std::string& key) {
    std::lock_guard lock(mutex_);
    std::string path = normalise(key);
    if (path.empty())
        return false; // a hive itself cannot be deleted
    Transaction tx(db_, true);
    if (!tx.ok())
        return false;
    // The trailing backslash keeps a sibling such as A\BC from matching the prefix of A\B. The
    // length is counted in characters because substr() counts characters.
    std::string prefix = path + "\\";
    const long long prefixLength = utf8Length(prefix);
    Statement values(db_, "DELETE FROM vals WHERE hive = ?1 AND"
                          " (path = ?2 OR substr(path, 1, ?3) = ?4 COLLATE NOCASE)");
    // Values are deleted first, then keys. Both statements match the key itself or any descendant,
    // and NOCASE on the prefix comparison matches the case rule of the columns.
    values.bind(1, hiveNumber(hive)).bind(2, path).bind(3, prefixLength).bind(4, prefix);
    values.step();
    Statement keys(db_, "DELETE FROM keys WHERE hive = ?1 AND"
                        " (path = ?2 OR substr(path, 1, ?3) = ?4 COLLATE NOCASE)");
    keys.bind(1, hiveNumber(hive)).bind(2, path).bind(3, prefixLength).bind(4, prefix);
    keys.step();
    // sqlite3_changes is read right after the keys delete, so it counts only key rows. A key that
    // did not exist yields false even though the empty transaction still commits.
    bool deleted = keys.ok() && sqlite3_changes(db_) > 0;
    return values.ok() && keys.ok() && tx.commit() && deleted;
}

std::optional<std::vector<std::string>> SqliteRegistryStore::subkeyNames(RegistryHive hive,
                                                                         const std::string& key) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_, false);
    std::string path = normalise(key);
    if (!tx.ok() || !keyRowExists(db_, hiveNumber(hive), path))
        return std::nullopt;
    std::string prefix = path.empty() ? std::string() : path + "\\";
    const long long prefixLength = utf8Length(prefix);
    Statement st(db_, "SELECT substr(path, ?3 + 1) FROM keys WHERE hive = ?1 AND"
                      " substr(path, 1, ?3) = ?2 COLLATE NOCASE AND path <> ?2 AND"
                      " instr(substr(path, ?3 + 1), '\\') = 0 ORDER BY path");
    // Row A\B yields B. Row A\B\C yields B\C and is dropped by the instr test. Names keep the case
    // they were stored with and are sorted by full path.
    st.bind(1, hiveNumber(hive)).bind(2, prefix).bind(3, prefixLength);
    std::vector<std::string> names;
    while (st.step())
        names.push_back(st.text(0));
    if (!st.ok())
        return std::nullopt;
    return names;
}

std::optional<RegistryValue>
SqliteRegistryStore::readValue(RegistryHive hive, const std::string& key, const std::string& name) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_, false);
    if (!tx.ok())
        return std::nullopt;
    bool ok = false;
    // ok is not inspected, so a failed query and a missing value both return nullopt.
    return valueRow(db_, hiveNumber(hive), normalise(key), name, ok);
}

bool SqliteRegistryStore::writeValue(RegistryHive hive, const std::string& key,
                                     const std::string& name, const RegistryValue& value) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_, true);
    std::string path = normalise(key);
    // The key is never created here: writing a value under a key that createKey has not made
    // fails.
    return tx.ok() && keyRowExists(db_, hiveNumber(hive), path) &&
           putValue(db_, hiveNumber(hive), path, name, value) && tx.commit();
}

bool SqliteRegistryStore::deleteValue(RegistryHive hive, const std::string& key,
                                      const std::string& name) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_, true);
    return tx.ok() && removeValue(db_, hiveNumber(hive), normalise(key), name) && tx.commit();
}

std::optional<std::vector<std::string>> SqliteRegistryStore::valueNames(RegistryHive hive,
                                                                        const std::string& key) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_, false);
    std::string path = normalise(key);
    // A missing key gives nullopt, while an existing key without values gives an empty list.
    if (!tx.ok() || !keyRowExists(db_, hiveNumber(hive), path))
        return std::nullopt;
    Statement st(db_, "SELECT name FROM vals WHERE hive = ?1 AND path = ?2 ORDER BY name");
    st.bind(1, hiveNumber(hive)).bind(2, path);
    std::vector<std::string> names;
    while (st.step())
        names.push_back(st.text(0));
    if (!st.ok())
        return std::nullopt;
    return names;
}

RegistryLockResult SqliteRegistryStore::takeLock(RegistryHive hive, const std::string& key,
                                                 const std::string& name) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_, true);
    const int h = hiveNumber(hive);
    std::string path = normalise(key);
    // The check and the writes share one IMMEDIATE transaction, so two processes cannot both see
    // the lock as free.
    if (!tx.ok() || !keyRowExists(db_, h, path))
        return RegistryLockResult::Failed;
    bool ok = false;
    auto current = valueRow(db_, h, path, name, ok);
    if (!ok)
        return RegistryLockResult::Failed;
    const std::string holderName = holderValueName(name);
    // Only a Dword other than 0 counts as held; a missing value, 0, or a value of another type is
    // taken without looking at the holder. The holder check also finds this process alive, so a
    // second takeLock by the same process returns Busy.
    if (current && current->type == RegistryValueType::Dword && current->dword != 0) {
        auto holder = valueRow(db_, h, path, holderName, ok);
        if (!ok)
            return RegistryLockResult::Failed;
        if (!holderGone(holder))
            return RegistryLockResult::Busy;
    }
    // The flag is set to 1 and the holder to this process's identity in the same transaction, so
    // either both are stored or neither is.
    if (!putValue(db_, h, path, name, {RegistryValueType::Dword, 1, {}}) ||
        !putValue(db_, h, path, holderName, {RegistryValueType::Sz, 0, currentProcessIdentity()}) ||
        !tx.commit())
        return RegistryLockResult::Failed;
    // Created means no lock value existed before; Taken means one did, including a stale lock
    // taken over from an ended process.
    return current ? RegistryLockResult::Taken : RegistryLockResult::Created;
}

bool SqliteRegistryStore::releaseLock(RegistryHive hive, const std::string& key,
                                      const std::string& name) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_, true);
    const int h = hiveNumber(hive);
    std::string path = normalise(key);
    if (!tx.ok() || !keyRowExists(db_, h, path))
        return false;
    // A lock that another running process holds is not ours to release.
    bool ok = false;
    auto holder = valueRow(db_, h, path, holderValueName(name), ok);
    // Release is allowed when no running process holds the lock or when this process does. holder
    // is dereferenced only after holderGone returned false, which requires a value to be present.
    if (!ok || (!holderGone(holder) && holder->text != currentProcessIdentity()))
        return false;
    // The result of removing the holder is ignored, so a missing holder value does not block the
    // release.
    removeValue(db_, h, path, holderValueName(name));
    // The lock value is kept and set to 0, so a later takeLock reports Taken rather than Created.
    return putValue(db_, h, path, name, {RegistryValueType::Dword, 0, {}}) && tx.commit();
}

} // namespace zk
