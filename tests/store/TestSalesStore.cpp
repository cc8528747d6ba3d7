#include "PostgresServer.h"
#include "TestEnvironment.h"

#include "platform/LocaleText.h"
#include "store/SalesDatabase.h"
#include "store/SalesServerStore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <libpq-fe.h>
#include <sys/select.h>

// The behaviour that every storage back end shares, one test body run on a sales database file
// and on a team database on a private PostgreSQL server; and what only the server does (row
// versions, several representatives, its set-up).
namespace {

// This test program runs as a second process when started with this variable set:
// "LOCATION\nCOUNT\nCOMPANY" opens the database and adds COUNT opportunities.
constexpr char ChildJob[] = "CORVANE_SALES_STORE_TEST_CHILD";

int runChild(const QStringList& job) {
    auto db = SalesDatabase::open(job.value(0));
    if (!db)
        return std::fprintf(stderr, "%s\n", qPrintable(db.message())), 2;
    for (int added = 0; added < job.value(1).toInt(); ++added) {
        Opportunity x;
        x.setCompany(job.value(2));
        if (const auto result = (*db)->add(x); !result)
            return std::fprintf(stderr, "%s\n", qPrintable(result.message())), 1;
    }
    return 0;
}

std::unique_ptr<SalesDatabase> opened(const QString& location) {
    auto db = SalesDatabase::open(location);
    if (!db)
        qWarning("%s", qPrintable(db.message()));
    return db ? std::move(*db) : nullptr;
}

Opportunity filled(const QString& company) {
    Opportunity o;
    o.setCompany(company);
    o.setContact("Zoë Åberg");
    o.setDepartment("Einkauf");
    o.setDescription("Fleet renewal – 40 vans");
    o.setNote("Call back after the trade fair");
    o.setProduct("Van XL");
    o.setUnitPrice("$1,250.00");
    o.setQuantity("40");
    o.setRevenue("$50,000.00");
    o.setSource("Trade fair");
    o.setStage("Gain Commitment");
    o.setProbability("75% - Very Likely");
    o.setForecast("Yes");
    o.setSalesOwner("Ann");
    o.setOrderDay("15");
    o.setOrderMonth("March");
    o.setOrderYear("2027");
    return o;
}

// Writes `change` of the opportunity under `key`, as an edit does.
Result changed(SalesDatabase& db, const QString& key, const QString& stage) {
    Opportunity edited(*db.opportunities().item(key));
    edited.setStage(stage);
    return db.update(key, edited);
}

} // namespace

class TestSalesStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void recordsRoundTrip_data() { backends(); }
    void recordsRoundTrip();
    void bulkWritesAreAllOrNothing_data() { backends(); }
    void bulkWritesAreAllOrNothing();
    void manyChangesAsOne_data() { backends(); }
    void manyChangesAsOne();
    void twoWritersGetUniqueNumbers_data() { backends(); }
    void twoWritersGetUniqueNumbers();
    void copyToAFile_data() { backends(); }
    void copyToAFile();
    void conflictingWritesAreRefused_data();
    void conflictingWritesAreRefused();
    void setUpRefusesOtherTables();
    void schemaVersions();
    void pushKeepsFreeNumbers();
    void pushIsAllOrNothing_data();
    void pushIsAllOrNothing();
    void administratorsGuideWorks_data();
    void administratorsGuideWorks();
    void serverStoppedMidWrite_data();
    void serverStoppedMidWrite();
    void changesAreAnnounced_data();
    void changesAreAnnounced();
    void locationsNeverHoldPasswords_data();
    void locationsNeverHoldPasswords();

private:
    static void backends() {
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }
    // A new, empty database of the back end of the running row: a file, or a team database set
    // up by the administrator for the representatives (opened as `role`). Its location.
    QString newDatabase(TestEnvironment& env, const QString& role = "ann");
    // The number of records that `location` holds, read by a new store.
    static int countOf(const QString& location);
    // A desktop database file at `path` with a record of each company, numbered as given, each
    // created at its own time (the first without one).
    static bool makeFile(const QString& path, const QList<QPair<int, QString>>& records);
    // The records of the server's database that `location` names, as the administrator reads
    // them ("number:company:row version,..."), and its tables.
    QString serverRecords(const QString& location);

    PostgresServer m_server;
    int m_databases = 0;
};

void TestSalesStore::initTestCase() {
    // Without a server the team database is untested: that is a failure, never a skip.
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    for (const char* role : {"ann", "alice", "bob"})
        QVERIFY(m_server.addRole(role));
}

QString TestSalesStore::newDatabase(TestEnvironment& env, const QString& role) {
    const QString name = QString("sales%1").arg(++m_databases);
    QFETCH(bool, server);
    if (!server) {
        const QString path = env.path(name + ".mdb");
        return SalesDatabase::create(path) ? path : QString();
    }
    if (m_server.createDatabase(name).isEmpty())
        return QString();
    if (const auto made = SalesDatabase::create(m_server.uri(name)); !made) {
        qWarning("%s", qPrintable(made.message()));
        return QString();
    }
    if (!m_server.exec(name, PostgresServer::teamGrants()).isEmpty())
        return QString();
    return m_server.uri(name, role);
}

bool TestSalesStore::makeFile(const QString& path, const QList<QPair<int, QString>>& records) {
    std::vector<Opportunity> items;
    for (const auto& [number, company] : records) {
        Opportunity& item = items.emplace_back(filled(company));
        item.setRecordNumber(number);
        if (items.size() > 1)
            item.setDateCreated(LocaleText::generalDateTime(
                QDateTime(QDate(2025, 3, 14), QTime(9, 26, int(items.size())))));
    }
    auto file = SalesDatabase::create(path);
    return file && (*file)->restoreAll(items);
}

QString TestSalesStore::serverRecords(const QString& location) {
    const QString database = QUrl(location).path().mid(1);
    QString records;
    const QString failed = m_server.exec(
        database,
        "SELECT coalesce((SELECT string_agg(RecordNumber || ':' || Company || ':' || RowVersion, "
        "',' ORDER BY RecordNumber) FROM Sales), '') || ' / ' || (SELECT string_agg(tablename, "
        "',' ORDER BY tablename) FROM pg_tables WHERE schemaname = 'public')",
        &records);
    return failed.isEmpty() ? records : failed;
}

int TestSalesStore::countOf(const QString& location) {
    const auto db = opened(location);
    return db ? db->opportunities().count() : -1;
}

void TestSalesStore::recordsRoundTrip() {
    TestEnvironment env;
    const QString location = newDatabase(env);
    QVERIFY(!location.isEmpty());
    auto db = opened(location);
    QVERIFY(db);
    const auto first = db->add(filled("Acme"));
    QVERIFY2(first, qPrintable(first.message()));
    const auto second = db->add(filled("Borealis"));
    QVERIFY2(second, qPrintable(second.message()));
    QCOMPARE(*first, Opportunities::keyFor(1));
    QCOMPARE(*second, Opportunities::keyFor(2));
    const Opportunity added = *db->opportunities().item(*first);
    QVERIFY(!added.dateCreated().isEmpty());

    // Every field reaches its column and comes back, the creation time as it was shown.
    auto reread = opened(location);
    QVERIFY(reread);
    QCOMPARE(reread->opportunities().count(), 2);
    const Opportunity* read = reread->opportunities().item(*first);
    QVERIFY(read && read->sameRecord(added));
    QCOMPARE(read->dateCreated(), added.dateCreated());

    // One edit after the other from the same window: each names the record as the last one left
    // it.
    for (const QString stage : {"Closed - Won", "Closed - Lost", "Lead"}) {
        const Result updated = changed(*db, *first, stage);
        QVERIFY2(updated, qPrintable(updated.message()));
    }
    reread = opened(location);
    QCOMPARE(reread->opportunities().item(*first)->stage(), QString("Lead"));
    QCOMPARE(reread->opportunities().item(*first)->dateCreated(), added.dateCreated());

    // The fields as stored, found by a condition.
    const auto stored = db->store().readStoredTexts({{OpportunityFields::Company, "Borealis"}});
    QVERIFY2(stored, qPrintable(stored.message()));
    QCOMPARE(stored->size(), size_t(1));
    QCOMPARE(stored->front()[OpportunityFields::RecordNumber], QString("2"));
    QCOMPARE(stored->front()[OpportunityFields::Contact], QString("Zoë Åberg"));

    // A removed record put back keeps its number and its creation time.
    const Opportunity removed = *db->opportunities().item(*first);
    QVERIFY(db->remove(*first));
    QCOMPARE(countOf(location), 1);
    const auto restored = db->restore(removed);
    QVERIFY2(restored, qPrintable(restored.message()));
    reread = opened(location);
    QVERIFY(reread->opportunities().item(*first)->sameRecord(removed));
    QCOMPARE(reread->opportunities().item(*first)->dateCreated(), added.dateCreated());
    // ... and can be edited again.
    QVERIFY(changed(*db, *first, "Qualified"));
    // A record without a creation time (files from elsewhere have them) is put back as well.
    Opportunity undated = filled("Undated");
    undated.setRecordNumber(50);
    undated.setDateCreated(QString());
    const auto putBack = db->restore(undated);
    QVERIFY2(putBack, qPrintable(putBack.message()));
    QCOMPARE(opened(location)->opportunities().item(Opportunities::keyFor(50))->dateCreated(),
             QString());
    // New numbers follow the records put back, however they got theirs.
    const auto next = opened(location)->add(filled("Next"));
    QVERIFY2(next, qPrintable(next.message()));
    QCOMPARE(*next, Opportunities::keyFor(51));
}

void TestSalesStore::bulkWritesAreAllOrNothing() {
    TestEnvironment env;
    const QString location = newDatabase(env);
    QVERIFY(!location.isEmpty());
    auto db = opened(location);
    QVERIFY(db);
    const Opportunity a = filled("A");
    Opportunity tooLong = filled("B");
    tooLong.setDescription(QString(129, 'x'));
    const Opportunity c = filled("C");
    const auto describe = [](size_t i) { return QString("line %1").arg(i + 1); };

    const auto refused = db->addAll({&a, &tooLong, &c}, describe);
    QVERIFY(!refused);
    QVERIFY2(refused.message().contains("line 2: Description is longer than 128 characters") &&
                 refused.message().endsWith("Nothing was added."),
             qPrintable(refused.message()));
    QCOMPARE(countOf(location), 0);

    const auto keys = db->addAll({&a, &c, &c}, describe);
    QVERIFY2(keys, qPrintable(keys.message()));
    QCOMPARE(countOf(location), 3);

    // A record that another window deleted makes the whole delete fail.
    auto other = opened(location);
    QVERIFY(other->remove(keys->at(2)));
    const Result removed = db->removeAll(*keys);
    QVERIFY(!removed);
    QVERIFY2(removed.message().endsWith("Nothing was deleted."), qPrintable(removed.message()));
    QCOMPARE(countOf(location), 2);

    // Putting back records fails as a whole when one of their numbers is taken again.
    const Opportunity gone = *db->opportunities().item(keys->at(2));
    const Opportunity taken = *db->opportunities().item(keys->at(0));
    QVERIFY(db->remove(keys->at(0)));
    QVERIFY(opened(location)->restore(taken));
    const auto restored = db->store().restoreAll({&gone, &taken});
    QVERIFY(!restored);
    QVERIFY2(restored.message().contains(
                 QString("has taken record number %1").arg(taken.recordNumber())),
             qPrintable(restored.message()));
    QCOMPARE(countOf(location), 2);
}

// An import's removals, updates and additions are written together, or nothing of them.
void TestSalesStore::manyChangesAsOne() {
    TestEnvironment env;
    const QString location = newDatabase(env);
    QVERIFY(!location.isEmpty());
    auto db = opened(location);
    QVERIFY(db);
    for (const QString company : {"A", "B", "C"})
        QVERIFY(db->add(filled(company)));
    db = opened(location);
    const auto describe = [](size_t i) { return QString("row %1").arg(i + 1); };
    Opportunity b = *db->opportunities().item(Opportunities::keyFor(2));
    b.setStage("Closed - Won");
    const Opportunity d = filled("D");
    const auto written = db->store().changeAll(
        {{db->opportunities().item(Opportunities::keyFor(1))}, {&b}, {}, {&d}}, 3, describe, {});
    QVERIFY2(written, qPrintable(written.message()));
    QCOMPARE(written->size(), size_t(1));
    QCOMPARE(written->front().recordNumber, 4);
    auto reread = opened(location);
    QCOMPARE(reread->opportunities().count(), 3);
    QVERIFY(!reread->opportunities().contains(Opportunities::keyFor(1)));
    QCOMPARE(reread->opportunities().item(Opportunities::keyFor(2))->stage(),
             QString("Closed - Won"));

    // Another window deleted C meanwhile: its update fails, and the addition is not made.
    QVERIFY(opened(location)->remove(Opportunities::keyFor(3)));
    Opportunity c = *db->opportunities().item(Opportunities::keyFor(3));
    c.setStage("Qualified");
    const auto refused = db->store().changeAll({{}, {&c}, {}, {&d}}, 4, describe, {});
    QVERIFY(!refused);
    QVERIFY2(refused.message().contains(": row 1: ") &&
                 refused.message().endsWith(" Nothing was changed."),
             qPrintable(refused.message()));
    QCOMPARE(countOf(location), 2);
}

void TestSalesStore::twoWritersGetUniqueNumbers() {
    TestEnvironment env;
    const QString location = newDatabase(env);
    QVERIFY(!location.isEmpty());
    // Each writer opens the database and adds in a burst while the other does the same: every
    // add must succeed at its first try, and no number is given twice.
    constexpr int Each = 1000;
    std::vector<std::unique_ptr<QProcess>> children;
    for (const QString company : {"Left", "Right"}) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(ChildJob,
                           QStringList{location, QString::number(Each), company}.join('\n'));
        child->setProcessEnvironment(environment);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QCoreApplication::applicationFilePath(), {});
        children.push_back(std::move(child));
    }
    for (const auto& child : children) {
        QVERIFY(child->waitForFinished(240'000));
        QCOMPARE(child->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child->exitCode(), 0);
    }
    auto db = opened(location);
    QVERIFY(db);
    // The collection keeps one record per number: as many as were added means all differ.
    QCOMPARE(db->opportunities().count(), 2 * Each);
    int left = 0;
    for (const auto& item : db->opportunities())
        left += item.company() == "Left";
    QCOMPARE(left, Each);
}

void TestSalesStore::copyToAFile() {
    TestEnvironment env;
    const QString location = newDatabase(env);
    QVERIFY(!location.isEmpty());
    auto db = opened(location);
    QVERIFY(db);
    QVERIFY(db->add(filled("Acme")));
    QVERIFY(db->add(filled("Borealis")));
    QVERIFY(db->remove(Opportunities::keyFor(1)));
    const QString target = env.path("Backup.mdb");
    const Result copied = db->store().backupTo(target);
    QVERIFY2(copied, qPrintable(copied.message()));
    auto copy = opened(target);
    QVERIFY(copy);
    QCOMPARE(copy->opportunities().count(), 1);
    const Opportunity* kept = copy->opportunities().item(Opportunities::keyFor(2));
    QVERIFY(kept && kept->sameRecord(*db->opportunities().item(Opportunities::keyFor(2))));
    QCOMPARE(kept->dateCreated(),
             db->opportunities().item(Opportunities::keyFor(2))->dateCreated());
}

void TestSalesStore::conflictingWritesAreRefused_data() {
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("bobDeletes");
    QTest::addColumn<bool>("aliceDeletes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("update after an update")
        << true << false << false
        << "Could not save the opportunity in %1: bob changed record number 1 at %2 after it was "
           "read; it now has Stage \"Closed - Won\"; nothing was saved";
    QTest::newRow("delete after an update")
        << true << false << true
        << "Could not delete the opportunity from %1: bob changed record number 1 at %2 after it "
           "was read; it now has Stage \"Closed - Won\"; nothing was deleted";
    QTest::newRow("update after a delete")
        << true << true << false
        << "Could not save the opportunity in %1: bob deleted record number 1 at %2; nothing was "
           "saved";
    QTest::newRow("delete after a delete")
        << true << true << true
        << "Could not delete the opportunity from %1: bob deleted record number 1 at %2; nothing "
           "was deleted";
}

void TestSalesStore::conflictingWritesAreRefused() {
    QFETCH(bool, bobDeletes);
    QFETCH(bool, aliceDeletes);
    QFETCH(QString, expected);
    TestEnvironment env;
    const QString aliceAt = newDatabase(env, "alice");
    QVERIFY(!aliceAt.isEmpty());
    const QString bobAt = QString(aliceAt).replace("alice@", "bob@");
    auto alice = opened(aliceAt);
    QVERIFY(alice);
    QVERIFY(alice->add(filled("Acme")));
    const QString key = Opportunities::keyFor(1);
    auto bob = opened(bobAt);
    QVERIFY(bob);
    // Bob's change lands between Alice's read and her write.
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(bobDeletes ? bob->remove(key) : changed(*bob, key, "Closed - Won"));
    const Result refused = aliceDeletes ? alice->remove(key) : changed(*alice, key, "Qualified");
    QVERIFY(!refused);
    // The time of Bob's change is named as the list shows times (to the second).
    const QString at =
        QRegularExpression(" at (.*?)(;| after)").match(refused.message()).captured(1);
    const QDateTime when = QLocale().toDateTime(at, LocaleText::generalDateTimeFormat());
    QVERIFY2(when.isValid() && qAbs(when.secsTo(before)) < 60, qPrintable(refused.message()));
    QCOMPARE(refused.message(), expected.arg(aliceAt, at));
    // Alice's window keeps what she read; the database keeps Bob's write.
    QCOMPARE(alice->opportunities().item(key)->stage(), QString("Gain Commitment"));
    auto now = opened(aliceAt);
    QCOMPARE(now->opportunities().count(), bobDeletes ? 0 : 1);
    if (!bobDeletes)
        QCOMPARE(now->opportunities().item(key)->stage(), QString("Closed - Won"));
}

void TestSalesStore::setUpRefusesOtherTables() {
    QVERIFY(!m_server.createDatabase("elsewhere").isEmpty());
    QVERIFY(m_server.exec("elsewhere", "CREATE TABLE \"Sales\" (Amount integer)").isEmpty());
    const QString uri = m_server.uri("elsewhere");

    // A database without the team tables does not open, and says how to set it up.
    const QString unreadable = SalesStore::forLocation(uri)->unreadableCause();
    QVERIFY2(unreadable.contains("corvane-cli team init"), qPrintable(unreadable));
    const auto refused = SalesServerStore::setUp(uri);
    QVERIFY(!refused);
    QCOMPARE(refused.message(), "Could not set up the team database " + uri +
                                    ": the database holds another table named Sales; nothing "
                                    "was changed");
    QString tables;
    QVERIFY(m_server
                .exec("elsewhere", "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'",
                      &tables)
                .isEmpty());
    QCOMPARE(tables, QString("1"));

    // Set up again, a team database is found as it is; a new database is never made over it.
    QVERIFY(!m_server.createDatabase("twice").isEmpty());
    QCOMPARE(*SalesServerStore::setUp(m_server.uri("twice")), SalesServerStore::SetUp::Created);
    QCOMPARE(*SalesServerStore::setUp(m_server.uri("twice")), SalesServerStore::SetUp::Current);
    QVERIFY(!SalesDatabase::create(m_server.uri("twice")));
}

// A database of an older schema version is brought up to date step by step, in one transaction
// that raises the version table; this program then finds it newer than itself, and reads it
// without changing it.
void TestSalesStore::schemaVersions() {
    QVERIFY(!m_server.createDatabase("versions").isEmpty());
    const QString uri = m_server.uri("versions");
    QCOMPARE(*SalesServerStore::setUp(uri), SalesServerStore::SetUp::Created);
    QVERIFY(opened(uri)->add(filled("Acme")));
    const auto query = [this](const QString& sql) {
        QString value;
        const QString failed = m_server.exec("versions", sql, &value);
        return failed.isEmpty() ? value : failed;
    };
    const auto version = [&] { return query("SELECT Version FROM CorvaneSchema"); };

    // Two more steps, the second of which fails: neither is kept.
    auto steps = SalesServerStore::schemaSteps();
    steps.push_back({"CREATE TABLE StepTwo (Number integer)",
                     "INSERT INTO StepTwo SELECT RecordNumber FROM Sales"});
    steps.push_back({"CREATE TABLE StepThree (Number integer)", "INSERT INTO Nowhere VALUES (1)"});
    const auto failed = SalesServerStore::setUp(uri, steps);
    QVERIFY(!failed);
    QVERIFY2(failed.message().contains("\"nowhere\" does not exist"), qPrintable(failed.message()));
    QCOMPARE(version(), QString("1"));
    QCOMPARE(query("SELECT to_regclass('steptwo') IS NULL AND to_regclass('stepthree') IS NULL"),
             QString("t"));

    // Mended, the steps run in their order, on the records there.
    steps.back() = {"CREATE TABLE StepThree (Number integer)",
                    "INSERT INTO StepThree SELECT Number + 1 FROM StepTwo"};
    QCOMPARE(*SalesServerStore::setUp(uri, steps), SalesServerStore::SetUp::Migrated);
    QCOMPARE(version(), QString("3"));
    QCOMPARE(query("SELECT Number FROM StepThree"), QString("2"));
    QCOMPARE(*SalesServerStore::setUp(uri, steps), SalesServerStore::SetUp::Current);

    // This program knows version 1 only: it reads the records and refuses every write.
    auto db = opened(uri);
    QVERIFY(db);
    QCOMPARE(db->opportunities().count(), 1);
    const QString key = Opportunities::keyFor(1);
    const Opportunity added = filled("New");
    Opportunity putBack = filled("Back");
    putBack.setRecordNumber(7);
    const std::vector<Result> writes = {
        db->add(added).result(),
        changed(*db, key, "Qualified"),
        db->remove(key),
        db->addAll({&added}, [](size_t) { return QString(); }).result(),
        db->store().restore(putBack).result(),
        SalesServerStore::setUp(uri).result(),
        SalesServerStore::push(uri, {&added}).result(),
    };
    for (const Result& write : writes) {
        QVERIFY(!write);
        QVERIFY2(write.message().contains("made by a newer Corvane (schema version 3)"),
                 qPrintable(write.message()));
    }
    QCOMPARE(query("SELECT count(*) || ' ' || max(Stage) || ' ' || max(RowVersion) FROM Sales"),
             QString("1 Gain Commitment 1"));
    QCOMPARE(version(), QString("3"));
}

// A desktop database pushed to the server: its records keep their numbers where the server has
// none of them, the others are numbered after all of those, creation times kept; adds go on
// after every number used.
void TestSalesStore::pushKeepsFreeNumbers() {
    TestEnvironment env;
    QVERIFY(!m_server.createDatabase("pushed").isEmpty());
    const QString path = env.path("Desk.mdb");
    QVERIFY(makeFile(path, {{2, "Desk two"}, {3, "Desk three"}, {9, "Desk nine"}}));
    const auto file = opened(path);
    QVERIFY(file);

    // Into an empty database, which is set up on the way.
    const QString uri = m_server.uri("pushed");
    const auto first =
        SalesServerStore::push(uri, {file->opportunities().item(Opportunities::keyFor(2))});
    QVERIFY2(first, qPrintable(first.message()));
    QCOMPARE(first->setUp, SalesServerStore::SetUp::Created);
    QCOMPARE(first->count, 1);
    QCOMPARE(first->renumbered, 0);

    // The whole file: 2 is taken now, and must not take 3 from the record that has it.
    std::vector<const Opportunity*> items;
    for (const Opportunity& item : file->opportunities())
        items.push_back(&item);
    const auto second = SalesServerStore::push(uri, items);
    QVERIFY2(second, qPrintable(second.message()));
    QCOMPARE(second->setUp, SalesServerStore::SetUp::Current);
    QCOMPARE(second->count, 3);
    QCOMPARE(second->renumbered, 1);
    QCOMPARE(serverRecords(uri), QString("2:Desk two:1,3:Desk three:1,9:Desk nine:1,10:Desk two:1 "
                                         "/ corvaneschema,sales,salesremoved"));
    const auto team = opened(uri);
    QVERIFY(team);
    for (const auto& [kept, pushed] : {std::pair{2, 10}, {3, 3}, {9, 9}}) {
        Opportunity original(*file->opportunities().item(Opportunities::keyFor(kept)));
        original.setRecordNumber(pushed);
        const Opportunity* copy = team->opportunities().item(Opportunities::keyFor(pushed));
        QVERIFY(copy && copy->sameRecord(original)); // the creation time included
    }
    // The sequence stands past every number the push used.
    QCOMPARE(*team->add(filled("Next")), Opportunities::keyFor(11));
}

void TestSalesStore::pushIsAllOrNothing_data() {
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("refused"); // the company that the server refuses
    QTest::addColumn<int>("endAt");       // the records written before the connection ends
    QTest::addColumn<int>("cancelAt");    // the records written before the push is cancelled
    QTest::addColumn<QString>("cause");
    // The server holds record 1: the file's 5, 6 and 7 go in first, then its 1 as number 8.
    const QString refusal = "new row for relation \"sales\" violates check constraint \"noprobe\".";
    QTest::newRow("a record keeping its number refused")
        << true << "Desk five" << 0 << 0 << "Record 5: " + refusal;
    QTest::newRow("a record numbered anew refused")
        << true << "Desk one" << 0 << 0 << "Record 1: " + refusal;
    QTest::newRow("connection ended")
        << true << "" << 2 << 0 << "the connection to the server was lost.";
    QTest::newRow("cancelled") << true << "" << 0 << 4 << "";
}

// A push that fails on the way or is cancelled leaves the server's records and tables as they
// were.
void TestSalesStore::pushIsAllOrNothing() {
    QFETCH(QString, refused);
    QFETCH(int, endAt);
    QFETCH(int, cancelAt);
    QFETCH(QString, cause);
    TestEnvironment env;
    const QString location = newDatabase(env);
    QVERIFY(!location.isEmpty());
    const QString database = QUrl(location).path().mid(1);
    QVERIFY(opened(location)->add(filled("Server one")));
    QCOMPARE(
        m_server.exec(database, "ALTER TABLE Sales ADD CONSTRAINT NoProbe CHECK (Company <> '" +
                                    refused + "')"),
        QString());
    const QString path = env.path("Desk.mdb");
    QVERIFY(
        makeFile(path, {{1, "Desk one"}, {5, "Desk five"}, {6, "Desk six"}, {7, "Desk seven"}}));
    const auto file = opened(path);
    QVERIFY(file);
    std::vector<const Opportunity*> items;
    for (const Opportunity& item : file->opportunities())
        items.push_back(&item);
    const QString before = serverRecords(location);

    const auto pushed = SalesServerStore::push(location, items, [&](qint64 done, qint64 total) {
        if (total != 4)
            return false;
        if (done == endAt) {
            m_server.exec("postgres", "SELECT pg_terminate_backend(pid, 10000) FROM "
                                      "pg_stat_activity WHERE usename = 'ann' AND datname = '" +
                                          database + "'");
        }
        return done != cancelAt;
    });
    QVERIFY(!pushed);
    QCOMPARE(pushed.isCancelled(), cancelAt != 0);
    // Which statement finds a lost connection depends on how far the server got.
    if (!cause.isEmpty()) {
        const QString start = "Could not push the opportunities to " + location + ": ";
        QVERIFY2(pushed.message().startsWith(start) && pushed.message().contains(cause) &&
                     pushed.message().endsWith(" Nothing was written to the team database."),
                 qPrintable(pushed.message()));
    }
    QCOMPARE(serverRecords(location), before);
    // Adds go on, with numbers that no record has.
    const auto next = opened(location)->add(filled("Next"));
    QVERIFY2(next, qPrintable(next.message()));
    QCOMPARE(countOf(location), 2);
}

// The statements of the block `id` of the administrator's manual page, one by one.
static QStringList manualStatements(const QString& id) {
    QFile page(CORVANE_TEST_DATA "/../../docs/manual/team-database.html");
    if (!page.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(page.readAll());
    const QRegularExpression block("<pre class=\"sql\" id=\"" + id + "\">(.*?)</pre>",
                                   QRegularExpression::DotMatchesEverythingOption);
    QString sql = block.match(html).captured(1);
    sql.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
    QStringList statements;
    for (const QString& statement : sql.split(';', Qt::SkipEmptyParts)) {
        if (!statement.trimmed().isEmpty())
            statements.append(statement.trimmed());
    }
    return statements;
}

void TestSalesStore::administratorsGuideWorks_data() {
    QTest::addColumn<bool>("server");
    QTest::newRow("server") << true;
}

// The administrator's page, followed step by step: roles, database, set-up, grants and the
// optional rule that representatives change only their own deals.
void TestSalesStore::administratorsGuideWorks() {
    TestEnvironment env;
    const auto run = [this](const QString& database, const QString& id) {
        const QStringList statements = manualStatements(id);
        if (statements.isEmpty())
            return QString("no statements in block " + id);
        for (const QString& statement : statements) {
            if (const QString failed = m_server.exec(database, statement); !failed.isEmpty())
                return statement + ": " + failed;
        }
        return QString();
    };
    QCOMPARE(run("postgres", "sql-roles"), QString());
    QCOMPARE(*SalesServerStore::setUp(m_server.uri("pipeline")), SalesServerStore::SetUp::Created);
    QCOMPARE(run("pipeline", "sql-grants"), QString());

    auto carol = opened(m_server.uri("pipeline", "carol"));
    QVERIFY(carol);
    QVERIFY(carol->add(filled("Carol's deal")));
    auto dave = opened(m_server.uri("pipeline", "dave"));
    QVERIFY(dave);
    const QString carols = Opportunities::keyFor(1);
    QVERIFY(changed(*dave, carols, "Qualified"));

    QCOMPARE(run("pipeline", "sql-own-deals"), QString());
    const Result refused = changed(*dave, carols, "Closed - Won");
    QCOMPARE(refused.message(), "Could not save the opportunity in " +
                                    m_server.uri("pipeline", "dave") +
                                    ": the server lets only carol, who created record number 1, "
                                    "change it; nothing was saved");
    QVERIFY(!dave->remove(carols));
    const auto davesOwn = dave->add(filled("Dave's deal"));
    QVERIFY2(davesOwn, qPrintable(davesOwn.message()));
    QVERIFY(changed(*dave, *davesOwn, "Closed - Won"));
    QVERIFY(dave->remove(*davesOwn));
    QVERIFY(!changed(*carol, carols, "Closed - Lost")); // Carol read it before Dave's edit
    carol = opened(m_server.uri("pipeline", "carol"));
    QVERIFY(changed(*carol, carols, "Closed - Lost"));
    QCOMPARE(opened(m_server.uri("pipeline", "dave"))->opportunities().count(), 1);

    // The backup of the page, put back into a new database, goes on where the old one stood.
    const QString dump = env.path("pipeline.dump");
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(m_server.program("pg_dump"),
               {"--format=custom", "--file=" + dump, m_server.uri("pipeline")});
    QVERIFY(tool.waitForFinished(60'000) && tool.exitCode() == 0);
    QCOMPARE(m_server.exec("postgres", "CREATE DATABASE pipeline_restored"), QString());
    tool.start(m_server.program("pg_restore"),
               {"--no-owner", "--dbname=" + m_server.uri("pipeline_restored"), dump});
    QVERIFY(tool.waitForFinished(60'000) && tool.exitCode() == 0);
    auto restored = opened(m_server.uri("pipeline_restored", "carol"));
    QVERIFY(restored);
    QCOMPARE(restored->opportunities().count(), 1);
    QVERIFY(
        restored->opportunities().item(carols)->sameRecord(*carol->opportunities().item(carols)));
    const auto next = restored->add(filled("After the restore"));
    QVERIFY2(next, qPrintable(next.message()));
    QCOMPARE(*next, Opportunities::keyFor(3)); // 2 was given before the backup
}

void TestSalesStore::serverStoppedMidWrite_data() {
    QTest::addColumn<bool>("server");
    QTest::newRow("server") << true;
}

// The server goes down in the middle of a bulk add: nothing of it is stored, writes are refused
// while it is down, and the same store goes on by itself once it is back, or once the
// administrator ended its connection.
void TestSalesStore::serverStoppedMidWrite() {
    TestEnvironment env;
    const QString location = newDatabase(env);
    QVERIFY(!location.isEmpty());
    auto db = opened(location);
    QVERIFY(db);
    QVERIFY(db->add(filled("Before")));

    const Opportunity item = filled("During");
    int handedOut = 0;
    bool stopped = false;
    const auto added = db->addAll(
        [&]() -> ResultValue<const Opportunity*> {
            if (++handedOut == 3)
                stopped = m_server.stop();
            return handedOut <= 5 ? &item : nullptr;
        },
        [](size_t i) { return QString("item %1").arg(i + 1); });
    QVERIFY(stopped);
    QVERIFY(!added);
    QVERIFY2(added.message().endsWith("Nothing was added."), qPrintable(added.message()));
    QCOMPARE(db->opportunities().count(), 1);

    const auto whileDown = db->add(filled("Down"));
    QVERIFY(!whileDown);
    QVERIFY2(whileDown.message().startsWith("Could not add the opportunity to " + location +
                                            ": connection to server at"),
             qPrintable(whileDown.message()));
    QVERIFY(!changed(*db, Opportunities::keyFor(1), "Qualified"));

    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    const auto after = db->add(filled("After"));
    QVERIFY2(after, qPrintable(after.message()));
    QVERIFY(changed(*db, Opportunities::keyFor(1), "Qualified"));

    // The administrator ends the idle connection: the next write finds out before it sends
    // anything and goes through on a new one.
    const QString ended = "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
                          "usename = 'ann' AND datname = '" +
                          QUrl(location).path().mid(1) + "'";
    QString count;
    QCOMPARE(m_server.exec("postgres", ended, &count), QString());
    QCOMPARE(count, QString("1"));
    QTRY_VERIFY(m_server.exec("postgres", ended, &count).isEmpty() && count == "0");
    const auto afterEnd = db->add(filled("After"));
    QVERIFY2(afterEnd, qPrintable(afterEnd.message()));

    auto reread = opened(location);
    QVERIFY(reread);
    QCOMPARE(reread->opportunities().count(), 3);
    for (const Opportunity& o : reread->opportunities())
        QVERIFY(o.company() == "Before" || o.company() == "After");
}

void TestSalesStore::changesAreAnnounced_data() {
    QTest::addColumn<bool>("server");
    QTest::newRow("server") << true;
}

// Every client that listens hears of each change, with the record and its row version.
void TestSalesStore::changesAreAnnounced() {
    TestEnvironment env;
    const QString location = newDatabase(env);
    QVERIFY(!location.isEmpty());
    const std::unique_ptr<PGconn, void (*)(PGconn*)> listener(
        PQconnectdb(location.toUtf8().constData()), PQfinish);
    QCOMPARE(PQstatus(listener.get()), CONNECTION_OK);
    PQclear(PQexec(listener.get(), "LISTEN corvane_sales"));

    auto db = opened(location);
    QVERIFY(db);
    QVERIFY(db->add(filled("Acme")));
    QVERIFY(changed(*db, Opportunities::keyFor(1), "Qualified"));
    QVERIFY(db->remove(Opportunities::keyFor(1)));
    const Opportunity a = filled("A");
    const Opportunity b = filled("B");
    QVERIFY(db->addAll({&a, &b}, [](size_t) { return QString(); }));

    QStringList heard;
    QDeadlineTimer deadline(30'000);
    while (heard.size() < 5 && !deadline.hasExpired()) {
        const int socket = PQsocket(listener.get());
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket, &readable);
        timeval wait{1, 0};
        ::select(socket + 1, &readable, nullptr, nullptr, &wait);
        QVERIFY(PQconsumeInput(listener.get()));
        while (PGnotify* notice = PQnotifies(listener.get())) {
            heard.append(QString::fromUtf8(notice->extra));
            PQfreemem(notice);
        }
    }
    QCOMPARE(heard,
             QStringList({"INSERT 1 1", "UPDATE 1 2", "DELETE 1 2", "INSERT 2 1", "INSERT 3 1"}));
}

void TestSalesStore::locationsNeverHoldPasswords_data() {
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("description");
    QTest::newRow("in the user part")
        << "postgresql://ann:s3cret@db.example.com:5433/pipeline?sslmode=require"
        << "postgresql://ann@db.example.com:5433/pipeline?sslmode=require"
        << "pipeline on db.example.com";
    QTest::newRow("as a parameter") << "postgres://db.example.com/pipeline?password=s3cret"
                                    << "postgres://db.example.com/pipeline"
                                    << "pipeline on db.example.com";
    QTest::newRow("none") << "postgresql://ann@127.0.0.1/sales"
                          << "postgresql://ann@127.0.0.1/sales"
                          << "sales on 127.0.0.1";
}

void TestSalesStore::locationsNeverHoldPasswords() {
    QFETCH(QString, uri);
    QFETCH(QString, location);
    QFETCH(QString, description);
    const auto store = SalesStore::forLocation(uri);
    QCOMPARE(store->location(), location);
    QCOMPARE(store->description(), description);
}

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(ChildJob))
        return runChild(qEnvironmentVariable(ChildJob).split('\n'));
    TestSalesStore test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestSalesStore.moc"
