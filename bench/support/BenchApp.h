#pragma once

// The application under a benchmark: with its window shown, or a bare
// application model, over a store's saved profiles, each with the fixture's
// password as a session password. For the benchmarks that link the
// application.

#include "app/process/Application.h"
#include "app/window/MainWindow.h"
#include "engine/AppModel.h"
#include "model/StateStore.h"

#include <QMap>
#include <QUuid>

#include <memory>

namespace corvane::bench {

enum class Shown { window, bareModel };

class BenchApp {
public:
    BenchApp(const StateStore &store, Shown shown)
    {
        QMap<QUuid, QString> passwords;
        for (const Profile &profile : store.load().profiles)
            passwords.insert(profile.id, qEnvironmentVariable("FTP_FIXTURE_PASSWORD"));
        if (shown == Shown::window) {
            m_application = std::make_unique<Application>(store, passwords);
            m_application->window().showAndRaise();
        } else {
            m_bare = std::make_unique<AppModel>(false, store, passwords);
        }
    }

    AppModel &model() { return m_application ? m_application->model() : *m_bare; }
    // None for a bare model.
    Application *application() { return m_application.get(); }

private:
    std::unique_ptr<Application> m_application;
    std::unique_ptr<AppModel> m_bare;
};

} // namespace corvane::bench
