// The host bridge over the Java native interface: each of the game's seven
// requests is one call of a static method of the Java class
// org.glintvale.bridge.HostServices.
//
// The class and its method IDs are looked up once, when the library is
// loaded (JNI_OnLoad, with the class loader that loads the library; a
// thread attached later would only see the system class loader). A method
// that is not there makes its request do nothing, with one warning. A Java
// method that throws has its exception cleared and reported: the game
// never learns whether an ad was shown, and no exception is ever left
// pending for the next JNI call or for the Java caller of a native method.
//
// Requests may come from any thread: the engine's thread, or a Java thread
// running one of the host's callbacks. A thread the JVM does not know yet
// is attached once and detached when it ends.
#pragma once

#include <jni.h>

#include "platform/bridge/host_bridge.h"

namespace platform::jni {

// What JNI_OnLoad does: keeps the JavaVM and looks the class up.
void cacheJavaVm(JavaVM* vm, JNIEnv* env);

// The calling thread's JNIEnv; attaches a thread the JVM does not know
// (once per thread). Null before the library is loaded into a JVM or if
// attaching fails.
JNIEnv* threadEnv();

class JniHostBridge : public HostBridge {
  public:
    void showBannerAd(int position) override;
    void hideBannerAd(int position) override;
    void showBoxAd() override;
    void hideBoxAd() override;
    void showFullScreenAdMob() override;
    void showFullScreenChartboost() override;
    void promotionCall() override;
};

}  // namespace platform::jni
