/*
 * Carries the game's requests to static Java methods. JNI_OnLoad has cacheJavaVm fill one cache
 * and publish a pointer to it; until then requests only warn. Each bridge method passes its Op to
 * call, which finds the method ID in the cache, gets an environment for the current thread from
 * threadEnv, makes the Java call and clears whatever it threw.
 */
#include "platform/jni/jni_bridge.h"

#include <atomic>
#include <string>

#include "engine/base/log.h"

namespace platform::jni {
namespace {

constexpr const char* kClass = "org/glintvale/bridge/HostServices";

// Each value indexes both kMethods and Cache::methods, so a new request needs its table row at the
// same position. kOps stays last because it is the count.
enum Op {
    ShowBanner,
    HideBanner,
    ShowBox,
    HideBox,
    FullScreenAdMob,
    FullScreenChartboost,
    Promotion,
    kOps
};

struct Method {
    const char* name;
    const char* signature;
};
// "(I)V" takes one int and "()V" takes nothing. JNI does not check the variadic arguments against
// these, so each bridge method must pass exactly what its row says.
constexpr Method kMethods[kOps] = {
    {"showBannerAd", "(I)V"}, {"hideBannerAd", "(I)V"},       {"showBoxAd", "()V"},
    {"hideBoxAd", "()V"},     {"showFullScreenAdMob", "()V"}, {"showFullScreenChartboost", "()V"},
    {"promotionCall", "()V"},
};

struct Cache {
    JavaVM* vm = nullptr;
    jclass services = nullptr;  // a global reference
    jmethodID methods[kOps] = {};
    jmethodID toString = nullptr;  // Throwable.toString, for reports
};
Cache gCacheStorage;
// Filled once by JNI_OnLoad, then only read, from any thread.
std::atomic<const Cache*> gCache{nullptr};

// Call it with no exception pending, since it calls into Java itself. Without a cached toString
// the text stays "an exception".
std::string describe(JNIEnv* env, const Cache* cache, jthrowable thrown) {
    std::string text = "an exception";
    if (!cache || !cache->toString)
        return text;
    auto* str = static_cast<jstring>(env->CallObjectMethod(thrown, cache->toString));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();  // toString itself threw: keep the plain wording
    } else if (str) {
        if (const char* utf = env->GetStringUTFChars(str, nullptr)) {
            text = utf;
            env->ReleaseStringUTFChars(str, utf);
        }
    }
    if (str)
        env->DeleteLocalRef(str);
    return text;
}

// An attachment made by threadEnv, undone when its thread ends.
struct Attachment {
    JavaVM* vm = nullptr;
    // vm is set only after a successful attach, so a thread whose attach failed is not detached
    // here.
    ~Attachment() {
        if (vm)
            vm->DetachCurrentThread();
    }
};

// If the Java method `what` left an exception pending: clears it and
// reports it (once per method).
void clearException(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck())
        return;
    // The throwable is fetched before clearing, which would lose it, and cleared before describe,
    // because calling a Java method with an exception pending is not allowed.
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    const std::string text = describe(env, gCache.load(std::memory_order_acquire), thrown);
    env->DeleteLocalRef(thrown);
    engine::warnOnce(std::string("jni-threw:") + what,
                     std::string("the Java method HostServices.") + what + " threw " + text +
                         "; cleared, the game goes on (later throws from it are not shown)");
}

template <class... Args>
void call(Op op, Args... args) {
    const Cache* cache = gCache.load(std::memory_order_acquire);
    const Method& m = kMethods[op];
    // Tested before threadEnv, so a request that can do nothing does not attach the thread.
    if (!cache || !cache->methods[op]) {
        engine::warnOnce(std::string("jni-missing:") + m.name,
                         std::string("the Java method HostServices.") + m.name + m.signature +
                             " is not there; asking for it does nothing");
        return;
    }
    JNIEnv* env = threadEnv();
    if (!env)
        return;
    env->CallStaticVoidMethod(cache->services, cache->methods[op], args...);
    clearException(env, m.name);
}

}  // namespace

void cacheJavaVm(JavaVM* vm, JNIEnv* env) {
    Cache& c = gCacheStorage;
    c.vm = vm;
    if (jclass throwable = env->FindClass("java/lang/Throwable")) {
        c.toString = env->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
        env->DeleteLocalRef(throwable);
    }
    // A failed lookup above leaves an exception pending, and the next FindClass must not run with
    // one.
    env->ExceptionClear();
    jclass services = env->FindClass(kClass);
    if (!services) {
        env->ExceptionClear();  // NoClassDefFoundError: every request will do nothing
    } else {
        // A local reference dies when JNI_OnLoad returns. The global one serves every thread and
        // keeps the class loaded, which keeps its method IDs valid.
        c.services = static_cast<jclass>(env->NewGlobalRef(services));
        env->DeleteLocalRef(services);
        for (int op = 0; op < kOps; ++op) {
            c.methods[op] =
                env->GetStaticMethodID(c.services, kMethods[op].name, kMethods[op].signature);
            if (!c.methods[op])
                env->ExceptionClear();  // NoSuchMethodError: warned about at the first request
        }
    }
    // Release pairs with the acquire loads: a thread that sees the pointer also sees the filled
    // fields. It is published even if the class was not found, so threadEnv still works.
    gCache.store(&c, std::memory_order_release);
}

JNIEnv* threadEnv() {
    const Cache* cache = gCache.load(std::memory_order_acquire);
    if (!cache)
        return nullptr;
    JNIEnv* env = nullptr;
    const jint got = cache->vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // Java's own threads and those attached earlier end here, so a thread that Java started is
    // never detached by this code.
    if (got == JNI_OK)
        return env;
    if (got != JNI_EDETACHED)
        return nullptr;
    // Built the first time a thread gets this far, and destroyed when that thread ends.
    thread_local Attachment attachment;
    char name[] = "glintvale native";
    JavaVMAttachArgs attachArgs{JNI_VERSION_1_6, name, nullptr};
    if (cache->vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &attachArgs) != JNI_OK) {
        engine::warnOnce("jni-attach",
                         "a thread could not attach to the Java VM; its requests "
                         "to the app's Java part do nothing");
        return nullptr;
    }
    attachment.vm = cache->vm;
    return env;
}

void JniHostBridge::showBannerAd(int position) {
    // The cast fixes the type that the template deduces and hands on as the Java int.
    call(ShowBanner, static_cast<jint>(position));
}
void JniHostBridge::hideBannerAd(int position) {
    call(HideBanner, static_cast<jint>(position));
}
void JniHostBridge::showBoxAd() {
    call(ShowBox);
}
void JniHostBridge::hideBoxAd() {
    call(HideBox);
}
void JniHostBridge::showFullScreenAdMob() {
    call(FullScreenAdMob);
}
void JniHostBridge::showFullScreenChartboost() {
    call(FullScreenChartboost);
}
void JniHostBridge::promotionCall() {
    call(Promotion);
}

}  // namespace platform::jni

// The library's entry when a JVM loads it.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    // Returning JNI_ERR makes the VM refuse to load the library.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK)
        return JNI_ERR;
    platform::jni::cacheJavaVm(vm, env);
    return JNI_VERSION_1_6;
}
