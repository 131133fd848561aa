// The model's change signals are the windows' whole interface: which
// signals each operation emits, and that the per-profile ones name the
// profile and announce real changes of running().

#include "AppModelTesting.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"

#include "engine/AppModel.h"
#include "engine/MainThread.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString kPassword = QStringLiteral("secret");

// Two saved profiles that reach no server: "first" is switched on (its
// server check is under way, its failure not yet handed over), "second" is
// paused and selected last.
struct Scene {
    // Has to stay the first member: the profiles below call localFolder() on it in their
    // initializers, and it must outlive the model that uses its store.
    ModelFolder folder;
    Profile first = offlineProfile(folder.localFolder(QStringLiteral("first")), QStringLiteral("First"));
    Profile second = offlineProfile(folder.localFolder(QStringLiteral("second")), QStringLiteral("Second"));
    Profile third = offlineProfile(folder.localFolder(QStringLiteral("third")), QStringLiteral("Third")); // not saved
    std::unique_ptr<AppModel> model;

    Scene()
    {
        // Set before the save, because saving a switched-on profile is what starts its job and
        // server check.
        first.enabled = true;
        model = std::make_unique<AppModel>(false, folder.store(),
                                           QMap<QUuid, QString>{{first.id, kPassword}, {second.id, kPassword}, {third.id, kPassword}});
        model->save(first, kPassword, Baseline());
        // Saving selects the profile, so the order of the two saves leaves "second" selected.
        // Cases acting on "first" can therefore show whether an operation moves the selection.
        model->save(second, kPassword, Baseline());
    }
    // Stopping the model can still emit runningChanged, so a Recorder watching it must be alive at
    // this point.
    ~Scene()
    {
        if (model)
            model->shutdown();
    }

    // Gives "first" a job whose reports the test hands over itself.
    std::function<void(const WorkerEvent &)> drive()
    {
        // Reports are tied to one generation of a job, so the callback is made for the generation
        // that was just installed.
        const QUuid generation = AppModelTesting::installJob(*model, first.id);
        return AppModelTesting::workerEvents(*model, first.id, generation);
    }
    // Hands over what the job's worker reports.
    void report(const WorkerEvent &event)
    {
        // Looks the generation up on each call, which lets a case ignore what drive() returned and
        // still report for the current job.
        AppModelTesting::workerEvents(*model, first.id, AppModelTesting::generation(*model, first.id))(event);
    }
    // Installs a job and ends its server check with one changed file, so that a review of "first"
    // is waiting when the recorded part of a case begins.
    void offerReview()
    {
        drive();
        AppModelTesting::finishCheck(*model, first.id, {RemoteChange{QStringLiteral("page.txt"), Fingerprint{1, 10, 100}, 700, false}},
                                     kPassword);
    }
};

// The names of the signals emitted, and the identifiers they carried.
// Checks on each runningChanged that running() did change.
struct Recorder {
    // A set, so a signal emitted twice looks the same as one emitted once: the tests fix which
    // signals appear, not how often or in what order.
    std::set<QString> names;
    std::set<QUuid> ids;
    // The last value of running() known for each profile, against which the next runningChanged is
    // judged.
    std::map<QUuid, bool> running;
    QStringList wrongRunning;

    void watch(AppModel &model, const QList<QUuid> &profiles)
    {
        // Taken before the signals are connected, since the first runningChanged needs a value to
        // compare with. A profile that is not saved yet, such as "third", is asked as well.
        for (const QUuid &id : profiles)
            running[id] = model.running(id);
        // Handles the signals without arguments. The inner lambda outlives this call, so it copies
        // the name pointer, which refers to a string literal.
        const auto plain = [&](auto signal, const char *name) {
            QObject::connect(&model, signal, &model, [this, name] { names.insert(QString::fromLatin1(name)); });
        };
        plain(&AppModel::profilesChanged, "profilesChanged");
        plain(&AppModel::statusesChanged, "statusesChanged");
        plain(&AppModel::selectionChanged, "selectionChanged");
        plain(&AppModel::alertChanged, "alertChanged");
        plain(&AppModel::reviewsChanged, "reviewsChanged");
        plain(&AppModel::presentedReviewChanged, "presentedReviewChanged");
        plain(&AppModel::checkFailuresChanged, "checkFailuresChanged");
        QObject::connect(&model, &AppModel::statusChanged, &model, [this](QUuid id) {
            names.insert(QStringLiteral("statusChanged"));
            ids.insert(id);
        });
        QObject::connect(&model, &AppModel::runningChanged, &model, [this, &model](QUuid id) {
            names.insert(QStringLiteral("runningChanged"));
            ids.insert(id);
            // Asked while the signal is being delivered, so the model must already have switched
            // over when it emits. From true, a signal that finds false is right, and a second one
            // that still finds false is recorded as wrong.
            const bool now = model.running(id);
            if (running[id] == now)
                wrongRunning.append(uuidText(id));
            running[id] = now;
        });
    }
};

// Signals caused by prepare are not recorded, only those of act. The expected set must match
// exactly, so a surplus signal fails a case just as a missing one does.
struct Case {
    const char *operation;
    std::function<void(Scene &)> prepare;
    std::function<void(Scene &)> act;
    std::set<QString> expected;
    bool aboutThird = false; // the operation is about "third", not "first"
};

const std::set<QString> kStatus = {QStringLiteral("statusesChanged"), QStringLiteral("statusChanged")};

// Takes the set by value, so that adding names leaves the shared kStatus as it was.
std::set<QString> with(std::set<QString> names, std::initializer_list<const char *> more)
{
    for (const char *name : more)
        names.insert(QString::fromLatin1(name));
    return names;
}

} // namespace

TEST(AppModelSignals, EachOperationEmitsTheSignalsOfWhatItChanged)
{
    const auto nothing = [](Scene &) {};
    const Case cases[] = {
        {"saving a new switched-on profile", nothing,
         [](Scene &s) {
             // Being new and switched on, "third" starts a job, and the selection moves to it from
             // "second".
             s.third.enabled = true;
             s.model->save(s.third, kPassword, Baseline());
         },
         with(kStatus, {"profilesChanged", "selectionChanged", "runningChanged"}), true},
        {"saving a paused profile", nothing,
         [](Scene &s) {
             // Saving "first" as paused stops its running job, hence runningChanged, and moves the
             // selection from "second" to "first".
             Profile edited = s.first;
             edited.enabled = false;
             edited.name = QStringLiteral("Renamed");
             s.model->save(edited, kPassword, Baseline());
         },
         with(kStatus, {"profilesChanged", "selectionChanged", "runningChanged"})},
        {"pausing", nothing, [](Scene &s) { s.model->toggle(s.first.id); },
         with(kStatus, {"profilesChanged", "runningChanged"})},
        {"resuming", [](Scene &s) { s.model->toggle(s.first.id); }, [](Scene &s) { s.model->toggle(s.first.id); },
         with(kStatus, {"profilesChanged", "runningChanged"})},
        {"shutting down", nothing, [](Scene &s) { s.model->shutdown(); }, {QStringLiteral("runningChanged")}},
        {"the server check failing", nothing,
         [](Scene &s) { waitFor(15, [&] { return s.model->checkFailures().contains(s.first.id); }); },
         with(kStatus, {"checkFailuresChanged"})},
        {"retrying the server check", nothing, [](Scene &s) { s.model->retryCheck(s.first.id); },
         with(kStatus, {"runningChanged"})},
        {"retrying a failed server check",
         [](Scene &s) { waitFor(15, [&] { return s.model->checkFailures().contains(s.first.id); }); },
         [](Scene &s) { s.model->retryCheck(s.first.id); }, with(kStatus, {"runningChanged", "checkFailuresChanged"})},
        {"the server check finding newer server files", [](Scene &s) { s.drive(); },
         [](Scene &s) {
             // The profile with the review gets selected, so selectionChanged is expected: until
             // now "second" was the selected one.
             AppModelTesting::finishCheck(*s.model, s.first.id,
                                          {RemoteChange{QStringLiteral("page.txt"), Fingerprint{1, 10, 100}, 700, false}}, kPassword);
         },
         with(kStatus, {"reviewsChanged", "presentedReviewChanged", "selectionChanged"})},
        {"pausing from the review", [](Scene &s) { s.offerReview(); },
         [](Scene &s) { s.model->pauseReview(s.first.id); },
         with(kStatus, {"profilesChanged", "runningChanged", "reviewsChanged", "presentedReviewChanged"})},
        {"keeping every local copy", [](Scene &s) { s.offerReview(); },
         [](Scene &s) { s.model->resolveReview(s.first.id, {}); },
         with(kStatus, {"reviewsChanged", "presentedReviewChanged"})},
        {"starting without the server check", nothing, [](Scene &s) { s.model->startWithoutCheck(s.first.id); },
         with(kStatus, {"runningChanged"})},
        {"a status report", [](Scene &s) { s.drive(); },
         [](Scene &s) { s.report(WorkerEvent::status(QStringLiteral("Watching"), QStringLiteral("d"), 0)); }, kStatus},
        {"an upload report", [](Scene &s) { s.drive(); },
         [](Scene &s) { s.report(WorkerEvent::uploaded(QStringLiteral("a.txt"), Fingerprint{1, 2, 3})); },
         kStatus},
        {"a baseline report", [](Scene &s) { s.drive(); },
         [](Scene &s) { s.report(WorkerEvent::baseline(Baseline{})); },
         {}},
        {"the end of the initial download", [](Scene &s) { s.drive(); },
         [](Scene &s) { s.report(WorkerEvent::downloadFinished()); },
         with(kStatus, {"profilesChanged", "runningChanged"})},
        {"a failed save of a report",
         [](Scene &s) {
             s.drive();
             // Broken only after the scene's own saves went through, so the date reported in act
             // is what meets the failure.
             s.folder.breakStateFile();
         },
         [](Scene &s) { s.report(WorkerEvent::remoteDate(QStringLiteral("a.txt"), 5.0)); },
         with(kStatus, {"runningChanged"})},
        {"setting the alert", nothing, [](Scene &s) { s.model->setAlert(QStringLiteral("Look")); },
         {QStringLiteral("alertChanged")}},
        {"selecting the selected profile again", nothing, [](Scene &s) { s.model->setSelection(s.second.id); }, {}},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation);
        Recorder recorder; // outlives the model it watches
        Scene scene;
        // Preparing comes before watching, so that setup signals stay out of the record and the
        // remembered running() values are those right before act.
        c.prepare(scene);
        recorder.watch(*scene.model, {scene.first.id, scene.second.id, scene.third.id});
        c.act(scene);

        EXPECT_EQ(recorder.names, c.expected);
        // Some operations, such as setting the alert, emit nothing that names a profile. Where
        // identifiers did arrive, they must all be that of the one profile concerned.
        if (!recorder.ids.empty()) {
            EXPECT_EQ(recorder.ids, std::set<QUuid>{c.aboutThird ? scene.third.id : scene.first.id});
        }
        EXPECT_TRUE(recorder.wrongRunning.isEmpty()) << "runningChanged without a change of running()";
    }
}

TEST(AppModelSignals, RemovingTheSelectedRunningProfile)
{
    // A demo model leaves the keyring alone, which a normal one clears here.
    ModelFolder folder;
    // Declared before the model, so it is destroyed after it and the connected lambdas never reach
    // a dead recorder.
    Recorder recorder;
    AppModel model(true);
    Profile sample = model.profiles().first();
    // The sample gets a real folder and a port on this machine instead of its demo values, so that
    // it can be switched on without reaching a server.
    sample.localFolder = folder.localFolder(QStringLiteral("demo"));
    sample.host = QStringLiteral("127.0.0.1");
    sample.port = closedPort();
    sample.enabled = true;
    model.save(sample, kPassword, Baseline());
    // Without a running job the removal would have nothing to stop, and the runningChanged
    // expected below would not come.
    ASSERT_TRUE(model.running(sample.id));

    recorder.watch(model, {sample.id});
    model.remove(sample.id);
    // Removal counts as a change of running() too: the handler must already find false for the
    // profile when the signal arrives.
    EXPECT_EQ(recorder.names, with(kStatus, {"profilesChanged", "runningChanged", "selectionChanged"}));
    EXPECT_EQ(recorder.ids, std::set<QUuid>{sample.id});
    EXPECT_TRUE(recorder.wrongRunning.isEmpty());
    model.shutdown();
}

TEST(AppModelSignals, AFailingCallbackOfTheModelBecomesItsAlert)
{
    AppModel model(false, ModelFolder().store());
    // The exception is thrown later, when waitFor() lets the event loop run the callback, and not
    // at this call.
    MainThread::post([] { throw std::runtime_error("the callback failed"); });
    ASSERT_TRUE(waitFor(10, [&] { return model.alert().has_value(); }));
    EXPECT_EQ(*model.alert(), QStringLiteral("the callback failed"));

    // Work posted after the failure still runs.
    bool ran = false;
    // Shows that the exception ended only its own callback, and that the queue goes on being
    // served.
    MainThread::post([&] { ran = true; });
    EXPECT_TRUE(waitFor(10, [&] { return ran; }));
}
