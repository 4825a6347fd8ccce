// The engine's side of a viewer channel in a test: every 20 ms the request the viewer put, if
// any, is taken, noted in requests and answered with what the test's function gives for it.
#pragma once

#include "viewer/common/channel.h"

#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class engine_side {
public:
    using answerer = std::function<std::string(const std::string& request)>;
    engine_side(engine_channel& engine, answerer answer) {
        QObject::connect(&timer_, &QTimer::timeout, [this, &engine, answer] {
            std::string request, err;
            if (engine.take_request(request, err) != 1) return;
            requests.push_back(request);
            engine.put_response(answer(request), err);
        });
        timer_.start(20);
    }
    void stop() { timer_.stop(); }

    std::vector<std::string> requests;

private:
    QTimer timer_;
};
