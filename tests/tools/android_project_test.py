#!/usr/bin/env python3
"""The Android project, checked by what can be checked without the NDK: the manifest parses and
asks for what the game needs, the files it names exist, the activity's native method is the one
the game's library defines, Gradle builds the repository's CMakeLists.txt and packages its
assets, and CMake's Android branch configures the "main" library (with the stand-in toolchain,
this machine's compilers and libraries standing in for the NDK's)."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ANDROID = os.path.join(ROOT, "android")
APP = os.path.join(ANDROID, "app")
NS = "{http://schemas.android.com/apk/res/android}"


def read(*parts):
    with open(os.path.join(*parts), encoding="utf-8") as f:
        return f.read()


class AndroidProject(unittest.TestCase):
    def test_the_manifest_asks_for_landscape_the_network_and_gles3(self):
        manifest = ET.parse(os.path.join(APP, "src", "main", "AndroidManifest.xml")).getroot()
        permissions = [p.get(NS + "name") for p in manifest.iter("uses-permission")]
        self.assertIn("android.permission.INTERNET", permissions)
        features = {f.get(NS + "glEsVersion") for f in manifest.iter("uses-feature")}
        self.assertIn("0x00030000", features)
        (application,) = manifest.iter("application")
        self.assertEqual(application.get(NS + "icon"), "@mipmap/ic_launcher")
        self.assertEqual(application.get(NS + "label"), "@string/app_name")
        activities = list(application.iter("activity"))
        self.assertEqual(len(activities), 1)
        activity = activities[0]
        self.assertIn(activity.get(NS + "screenOrientation"), ("landscape", "sensorLandscape", "userLandscape"))
        self.assertIn("orientation", activity.get(NS + "configChanges"))
        self.assertEqual(activity.get(NS + "exported"), "true")
        actions = [a.get(NS + "name") for a in activity.iter("action")]
        self.assertIn("android.intent.action.MAIN", actions)

        # The names it uses are there: the activity's class, the icon, the label.
        cls = activity.get(NS + "name")
        self.assertTrue(os.path.isfile(os.path.join(APP, "src", "main", "java", *cls.split(".")) + ".java"), cls)
        self.assertTrue(os.path.isfile(os.path.join(APP, "src", "main", "res", "mipmap-xxxhdpi", "ic_launcher.png")))
        strings = ET.parse(os.path.join(APP, "src", "main", "res", "values", "strings.xml")).getroot()
        self.assertEqual([s.text for s in strings.iter("string") if s.get("name") == "app_name"], ["Worksite Rush"])

    def test_the_activitys_native_method_is_the_one_the_game_defines(self):
        java = read(APP, "src", "main", "java", "com", "worksiterush", "game", "WorksiteRushActivity.java")
        self.assertIn("extends SDLActivity", java)
        (method,) = re.findall(r"static native void (\w+)\(", java)
        package = re.search(r"^package ([\w.]+);", java, re.M).group(1)
        symbol = "Java_" + package.replace(".", "_") + "_WorksiteRushActivity_" + method
        self.assertIn(symbol, read(ROOT, "src", "app", "safe_area.cpp"))

    def test_gradle_builds_the_repositorys_cmake_and_packages_its_assets(self):
        gradle = read(APP, "build.gradle")
        path = re.search(r"path\s+'([^']+)'", gradle).group(1)
        self.assertEqual(os.path.normpath(os.path.join(APP, path)), os.path.join(ROOT, "CMakeLists.txt"))
        (assets,) = re.findall(r"assets\.srcDirs\s*=\s*\['([^']+)'\]", gradle)
        self.assertTrue(os.path.isfile(os.path.join(APP, assets, "build.json")))
        self.assertIn("jni/SDL/android-project/app/src/main/java", gradle)
        self.assertIn("include ':app'", read(ANDROID, "settings.gradle"))

    def test_cmake_configures_the_main_library_with_the_stand_in_toolchain(self):
        cmake = shutil.which("cmake")
        if not cmake:
            self.skipTest("no cmake")
        with tempfile.TemporaryDirectory(prefix="wr-android-") as build:
            args = [cmake, "-S", ROOT, "-B", build, "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(ANDROID, "standin", "toolchain.cmake")]
            if shutil.which("ninja"):
                args += ["-G", "Ninja"]
            result = subprocess.run(args, capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            listed = subprocess.run([cmake, "--build", build, "--target", "help"], capture_output=True, text=True).stdout
            self.assertRegex(listed, r"\bmain\b")
            for program in ("worksite-rush", "worksite-sim", "wr_tests"):
                self.assertNotIn(program, listed, "a desktop program in the Android build")


if __name__ == "__main__":
    unittest.main()
