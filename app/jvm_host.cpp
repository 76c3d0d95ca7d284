// The native side of org.glintvale.host.JvmHost: the game inside a Java
// VM, started headless and stepped frame by frame by the Java thread that
// calls these methods, which is therefore the engine's thread. Requests
// from the game go to the Java part through the JNI bridge; the Java
// part's callbacks may come from any of its threads.
//
// Everything here belongs to the engine thread except the hand-over
// variables, the store and the alerts, which any thread may use.
#include <jni.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/game_application.h"
#include "engine/director/director.h"
#include "engine/services/key_value_store.h"
#include "platform/headless/headless_runtime.h"
#include "platform/input_script.h"
#include "platform/jni/jni_bridge.h"
#include "state/app_settings.h"
#include "state/game_state.h"

namespace fs = std::filesystem;

namespace {

platform::jni::JniHostBridge gBridge;
// Declared in this order so the application goes before the runtime, as
// in the command line's headless run.
std::unique_ptr<platform::HeadlessRuntime> gRuntime;
std::unique_ptr<GameApplication> gApp;

std::string utf8(JNIEnv* env, jstring s) {
    if (!s)
        return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars)
        return {};  // OutOfMemoryError is pending for the caller
    std::string out(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

void throwJava(JNIEnv* env, const char* className, const std::string& message) {
    if (jclass cls = env->FindClass(className)) {
        env->ThrowNew(cls, message.c_str());
        env->DeleteLocalRef(cls);
    }
}

// The running game, or null with an IllegalStateException thrown.
platform::HeadlessRuntime* running(JNIEnv* env) {
    if (!gRuntime)
        throwJava(env, "java/lang/IllegalStateException", "the game has not been started");
    return gRuntime.get();
}

void stopGame() {
    if (!gRuntime)
        return;
    gRuntime->store().flush();
    gApp.reset();
    gRuntime.reset();  // tears the director down and silences the bridge
}

jint playScript(JNIEnv* env, const std::optional<platform::InputScript>& script,
                const std::string& error) {
    platform::HeadlessRuntime* rt = running(env);
    if (!rt)
        return 0;
    if (!script) {
        throwJava(env, "java/lang/IllegalArgumentException", error);
        return 0;
    }
    rt->play(*script);
    return script->events.empty() ? 0 : static_cast<jint>(script->events.back().frame + 1);
}

}  // namespace

extern "C" {

// Starts the game headless with the content in `assets` and the store in
// `dataDir` (null: the command line's default place). A game already running is stopped and
// replaced, so exactly one application exists.
JNIEXPORT void JNICALL Java_org_glintvale_host_JvmHost_start(JNIEnv* env, jclass, jstring assets,
                                                             jstring dataDir) {
    stopGame();
    const fs::path assetDir = utf8(env, assets);
    std::error_code ec;
    if (!fs::is_directory(assetDir, ec) || !hasGameContent(assetDir)) {
        throwJava(
            env, "java/lang/IllegalArgumentException",
            (fs::is_directory(assetDir, ec) ? "no game content in " : "no content folder at ") +
                assetDir.string());
        return;
    }
    platform::HeadlessOptions options;
    options.assetDir = assetDir;
    options.storePath = dataDir ? fs::path(utf8(env, dataDir)) / "settings.kv"
                                : engine::KeyValueStore::defaultPath();
    // The settings the command line reads from the environment and the
    // config file, with no flags to override them.
    appSettings().privacyPolicyUrl = resolvePrivacyUrl(std::nullopt, defaultConfigPath(), assetDir);
    appSettings().parentalGate = resolveParentalGate(false, defaultConfigPath());
    gRuntime = std::make_unique<platform::HeadlessRuntime>(options);
    platform::setHostBridge(&gBridge);
    gApp = std::make_unique<GameApplication>();
    gRuntime->launch(*gApp);
}

JNIEXPORT void JNICALL Java_org_glintvale_host_JvmHost_stop(JNIEnv*, jclass) {
    stopGame();
}

// Steps up to `frames` frames; stops early once the game asked to end.
JNIEXPORT void JNICALL Java_org_glintvale_host_JvmHost_step(JNIEnv* env, jclass, jint frames) {
    platform::HeadlessRuntime* rt = running(env);
    for (jint i = 0; rt && i < frames && !rt->exitRequested(); ++i) rt->frame();
}

// The same on a thread of the library's own, as an engine thread the JVM did
// not start would: its first request to the Java part attaches it, and it
// is detached when it ends. The caller waits for it.
JNIEXPORT void JNICALL Java_org_glintvale_host_JvmHost_stepOnNativeThread(JNIEnv* env, jclass,
                                                                          jint frames) {
    platform::HeadlessRuntime* rt = running(env);
    if (!rt)
        return;
    std::thread engineThread([rt, frames] {
        for (jint i = 0; i < frames && !rt->exitRequested(); ++i) rt->frame();
    });
    engineThread.join();
}

JNIEXPORT jlong JNICALL Java_org_glintvale_host_JvmHost_frame(JNIEnv* env, jclass) {
    platform::HeadlessRuntime* rt = running(env);
    return rt ? static_cast<jlong>(rt->frameNumber()) : 0;
}

// The status the game asked to end with, or -1 while it goes on.
JNIEXPORT jint JNICALL Java_org_glintvale_host_JvmHost_exitStatus(JNIEnv* env, jclass) {
    platform::HeadlessRuntime* rt = running(env);
    return rt ? rt->services().exitStatus().value_or(-1) : -1;
}

// Queues an input script, its frames counted from now. Returns the frames
// it spans (its last event's frame + 1).
JNIEXPORT jint JNICALL Java_org_glintvale_host_JvmHost_playFile(JNIEnv* env, jclass, jstring path) {
    std::string error;
    auto script = platform::loadInputScript(utf8(env, path), error);
    return playScript(env, script, error);
}
// The most frames --frames may ask for, as on the command line.
JNIEXPORT jlong JNICALL Java_org_glintvale_host_JvmHost_maxFrames(JNIEnv*, jclass) {
    return static_cast<jlong>(platform::kMaxFrame);
}

// Null if the script at `path` can be played, else why not ("line 2: ...").
JNIEXPORT jstring JNICALL Java_org_glintvale_host_JvmHost_scriptError(JNIEnv* env, jclass,
                                                                      jstring path) {
    std::string error;
    if (platform::loadInputScript(utf8(env, path), error))
        return nullptr;
    return env->NewStringUTF(error.c_str());
}
JNIEXPORT jint JNICALL Java_org_glintvale_host_JvmHost_playText(JNIEnv* env, jclass, jstring text) {
    std::string error;
    auto script = platform::parseInputScript(utf8(env, text), error);
    return playScript(env, script, error);
}

JNIEXPORT jstring JNICALL Java_org_glintvale_host_JvmHost_screenName(JNIEnv* env, jclass) {
    platform::HeadlessRuntime* rt = running(env);
    return rt ? env->NewStringUTF(rt->screenName().c_str()) : nullptr;
}

// --- what a host or a test may read ------------------------------------------

// A shared variable by name: totalHint, shouldShowExitPopup,
// isAdReqForReward (bools as 0 or 1).
JNIEXPORT jint JNICALL Java_org_glintvale_host_JvmHost_sharedValue(JNIEnv* env, jclass,
                                                                   jstring name) {
    const std::string n = utf8(env, name);
    if (n == "totalHint")
        return totalHint.load();
    if (n == "shouldShowExitPopup")
        return shouldShowExitPopup.load() ? 1 : 0;
    if (n == "isAdReqForReward")
        return isAdReqForReward.load() ? 1 : 0;
    throwJava(env, "java/lang/IllegalArgumentException", "no hand-over variable called " + n);
    return 0;
}

JNIEXPORT jint JNICALL Java_org_glintvale_host_JvmHost_storedInt(JNIEnv* env, jclass, jstring key,
                                                                 jint fallback) {
    platform::HeadlessRuntime* rt = running(env);
    return rt ? rt->store().getIntegerForKey(utf8(env, key), fallback) : fallback;
}
JNIEXPORT jboolean JNICALL Java_org_glintvale_host_JvmHost_storedBool(JNIEnv* env, jclass,
                                                                      jstring key,
                                                                      jboolean fallback) {
    platform::HeadlessRuntime* rt = running(env);
    if (!rt)
        return fallback;
    return rt->store().getBoolForKey(utf8(env, key), fallback != JNI_FALSE) ? JNI_TRUE : JNI_FALSE;
}
// What the Java part does when it asks for a rewarded hint: it sets the
// stored bool the reward callback checks, and flushes.
JNIEXPORT void JNICALL Java_org_glintvale_host_JvmHost_setStoredBool(JNIEnv* env, jclass,
                                                                     jstring key, jboolean value) {
    if (platform::HeadlessRuntime* rt = running(env)) {
        rt->store().setBoolForKey(utf8(env, key), value != JNI_FALSE);
        rt->store().flush();
    }
}

// The alert boxes shown so far, each as "title: message".
JNIEXPORT jobjectArray JNICALL Java_org_glintvale_host_JvmHost_alerts(JNIEnv* env, jclass) {
    platform::HeadlessRuntime* rt = running(env);
    if (!rt)
        return nullptr;
    const auto boxes = rt->services().messageBoxes();
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass)
        return nullptr;
    jobjectArray out = env->NewObjectArray(static_cast<jsize>(boxes.size()), stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    for (std::size_t i = 0; out && i < boxes.size(); ++i) {
        const std::string line = boxes[i].second + ": " + boxes[i].first;
        jstring s = env->NewStringUTF(line.c_str());
        if (!s)
            return nullptr;
        env->SetObjectArrayElement(out, static_cast<jsize>(i), s);
        env->DeleteLocalRef(s);
    }
    return out;
}

// Where the first sprite showing `file` is on screen (design units), or
// null if none is.
JNIEXPORT jfloatArray JNICALL Java_org_glintvale_host_JvmHost_spritePosition(JNIEnv* env, jclass,
                                                                             jstring file) {
    platform::HeadlessRuntime* rt = running(env);
    if (!rt)
        return nullptr;
    const engine::Sprite* sprite = rt->findSprite(utf8(env, file));
    if (!sprite)
        return nullptr;
    const engine::Vec2 p = platform::HeadlessRuntime::screenCenter(sprite);
    const jfloat xy[2] = {p.x, p.y};
    jfloatArray out = env->NewFloatArray(2);
    if (out)
        env->SetFloatArrayRegion(out, 0, 2, xy);
    return out;
}

}  // extern "C"
