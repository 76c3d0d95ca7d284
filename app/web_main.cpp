// The game's entry point in the browser. The page (pre.js) has by now put
// the content under /assets, the stored settings (if any) at
// /store/settings.kv and a replay script (if asked for) at /run/replay.txt,
// and passes what it found as arguments:
//
//   --replay FILE        play an input script from the first frame
//   --frames N           stop after N frames (with --replay: N after its last event)
//   --hold-at N          tests only: hold after frame N (window.glintvale.playOn)
//   --no-parental-gate   open the privacy page without the grown-ups' check
//   --always-draw        benchmarks only: draw every frame that steps, still or not
//   --whole-frames       tests and benchmarks only: draw every picture whole
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game_application.h"
#include "engine/assets/file_utils.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/scene/scene.h"
#include "platform/content_arrival.h"
#include "platform/input_script.h"
#include "platform/web/web_host.h"
#include "platform/web/webgl_context.h"
#include "state/app_settings.h"

extern "C" {
void glintvale_fail(const char* message);
void glintvale_canvas_rect(float* rect);
int glintvale_content_ready(const char* part);
void glintvale_content_want(const char* part);
}

namespace {

using platform::web::WebHost;

GameApplication* gApp = nullptr;
WebHost* gHost = nullptr;
std::string gScreen;

void pointerAt(WebHost::Pointer kind, int finger, long clientX, long clientY) {
    float r[4] = {0, 0, 0, 0};  // left, top, width, height in CSS pixels
    glintvale_canvas_rect(r);
    gHost->pointer(kind, finger, static_cast<float>(clientX) - r[0],
                   static_cast<float>(clientY) - r[1], r[2], r[3]);
}

// Every finger on the canvas goes to the game, numbered in the order they
// went down (the lowest number free); the game's input picks the one it
// follows. Returning true stops the browser scrolling, zooming and making
// mouse events of the touch.
constexpr int kFingers = platform::kMaxFinger + 1;
long gFingers[kFingers] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
static_assert(kFingers == 10, "one entry of gFingers per finger number");

int fingerOf(long identifier) {
    for (int n = 0; n < kFingers; ++n) {
        if (gFingers[n] == identifier)
            return n;
    }
    return -1;
}

bool anyFinger() {
    return std::count(gFingers, gFingers + kFingers, -1) < kFingers;
}

void forgetFingers() {
    std::fill(gFingers, gFingers + kFingers, -1);
}

bool gMouse = false;

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged)
            continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            const int n = gMouse || fingerOf(t.identifier) >= 0 ? -1 : fingerOf(-1);
            if (n < 0)
                continue;  // the mouse is down, or more fingers than a hand has
            gFingers[n] = t.identifier;
            pointerAt(WebHost::Pointer::Down, n, t.clientX, t.clientY);
            continue;
        }
        const int n = fingerOf(t.identifier);
        if (n < 0)
            continue;
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                pointerAt(WebHost::Pointer::Move, n, t.clientX, t.clientY);
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
                gFingers[n] = -1;
                pointerAt(WebHost::Pointer::Up, n, t.clientX, t.clientY);
                break;
            default:  // cancelled by the browser: the touch did not happen
                gFingers[n] = -1;
                pointerAt(WebHost::Pointer::Cancel, n, t.clientX, t.clientY);
                break;
        }
    }
    return EM_TRUE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (e->button != 0 || anyFinger() || gMouse)
            return EM_FALSE;
        gMouse = true;
        pointerAt(WebHost::Pointer::Down, 0, e->clientX, e->clientY);
        return EM_TRUE;
    }
    if (!gMouse)
        return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        pointerAt(WebHost::Pointer::Move, 0, e->clientX, e->clientY);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0) {
        gMouse = false;
        pointerAt(WebHost::Pointer::Up, 0, e->clientX, e->clientY);
    }
    return EM_TRUE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void*) {
    if (e->repeat)
        return EM_FALSE;
    if (std::strcmp(e->key, "Escape") == 0 || std::strcmp(e->key, "Backspace") == 0) {
        gHost->back();
        return EM_TRUE;
    }
    return EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    // A drag that loses the page mid-way is cancelled, not finished.
    forgetFingers();
    gMouse = false;
    gHost->cancelTouch();
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) {
        forgetFingers();
        gMouse = false;
    }
    gHost->setHidden(e->hidden != 0);
    return EM_FALSE;
}

// After the page's own resize handler, which sized the canvas (both listen
// on the window without capturing, so they run in the order they were
// added, the page's first).
EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    gHost->canvasResized();
    return EM_FALSE;
}

void animationFrame() {
    gHost->animationFrame(emscripten_get_now());
    if (gHost->finished())
        emscripten_cancel_main_loop();
}

void listen() {
    const char* canvas = platform::web::kCanvas;
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, onMouse);
    // Moves and the release are followed outside the canvas too.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onBlur);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
}

// The rooms arrive after the first frame, one package at a time (page.js).
class PageContent final : public platform::ContentArrival {
  public:
    bool ready(const std::string& part) const override {
        return glintvale_content_ready(part.c_str()) != 0;
    }
    void want(const std::string& part) override { glintvale_content_want(part.c_str()); }
};
PageContent gContent;

int fail(const std::string& message) {
    engine::logWarning("web: " + message);
    glintvale_fail(message.c_str());
    return 1;
}

}  // namespace

extern "C" {

// A package of content is in /assets now (page.js).
EMSCRIPTEN_KEEPALIVE void glintvale_content_arrived() {
    if (gHost)
        gHost->contentArrived();
}

// The browser's back button, caught by the page (glintvale_web.js).
EMSCRIPTEN_KEEPALIVE void glintvale_back() {
    if (gHost)
        gHost->back();
}

// window.glintvale.screen(): the running screen's class name.
EMSCRIPTEN_KEEPALIVE const char* glintvale_screen() {
    gScreen = "none";
    if (auto* d = engine::Director::getInstanceIfExists()) {
        if (auto* scene = d->getRunningScene(); scene && !scene->getChildren().empty())
            gScreen = scene->getChildren().front()->typeName();
    }
    return gScreen.c_str();
}

// window.glintvale.frame(): frames stepped since launch.
EMSCRIPTEN_KEEPALIVE double glintvale_frame() {
    return gHost ? static_cast<double>(gHost->frame()) : 0;
}

// window.glintvale.finished(): the frame limit was reached (or the game left).
EMSCRIPTEN_KEEPALIVE int glintvale_finished() {
    return gHost && gHost->finished() ? 1 : 0;
}

// window.glintvale.held() and playOn(N): the tests' hold (--hold-at).
EMSCRIPTEN_KEEPALIVE int glintvale_held() {
    return gHost && gHost->held() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void glintvale_play_on(double frames) {
    if (gHost && frames >= 0)
        gHost->playOn(static_cast<std::uint64_t>(frames));
}

// window.glintvale.drawWhole() and redrawn(): the tests' check that a
// picture drawn only where it changed is the one drawn whole.
EMSCRIPTEN_KEEPALIVE void glintvale_draw_whole() {
    if (gHost)
        gHost->drawWhole();
}
EMSCRIPTEN_KEEPALIVE double glintvale_redrawn() {
    return gHost ? gHost->lastRedrawn() : 1;
}

}  // extern "C"

int main(int argc, char** argv) {
    platform::web::WebOptions options;
    options.storePath = "/store/settings.kv";
    bool parentalGate = true;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--no-parental-gate") {
            parentalGate = false;
            continue;
        }
        if (flag == "--always-draw") {
            options.alwaysDraw = true;
            continue;
        }
        if (flag == "--whole-frames") {
            options.wholeFrames = true;
            continue;
        }
        if (i + 1 >= argc)
            return fail(flag + " needs a value");
        const std::string value = argv[++i];
        if (flag == "--replay") {
            std::string error;
            options.script = platform::loadInputScript(value, error);
            if (!options.script)
                return fail("replay refused: " + error);
        } else if (flag == "--frames" || flag == "--hold-at") {
            char* end = nullptr;
            const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0')
                return fail(flag.substr(2) + " must be a whole number");
            (flag == "--frames" ? options.frames : options.holdAt) = n;
        }
    }
    engine::FileUtils::getInstance().setAssetRoot("/assets");
    // The page loads the 2x art only for a canvas that needs it.
    std::error_code ec;
    options.denseArt = std::filesystem::is_directory("/assets/2x", ec);
    platform::setContentArrival(&gContent);
    // The privacy page is shipped beside the game's page.
    appSettings().privacyPolicyUrl = "privacy.html";
    appSettings().parentalGate = parentalGate;

    gApp = new GameApplication();
    gHost = new WebHost(*gApp, std::move(options));
    std::string error;
    if (!gHost->start(error))
        return fail(error);
    listen();
    emscripten_set_main_loop(animationFrame, 0, EM_FALSE);
    return 0;
}
