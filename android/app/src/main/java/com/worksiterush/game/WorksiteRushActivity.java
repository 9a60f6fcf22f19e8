package com.worksiterush.game;

import android.os.Build;
import android.os.Bundle;
import android.view.DisplayCutout;
import android.view.View;
import android.view.WindowInsets;
import android.view.WindowManager;

import org.libsdl.app.SDLActivity;

/**
 * The game's activity: SDL's own (which loads libSDL2.so and the game's libmain.so and runs its
 * main), drawing under a camera cutout, and handing the screen's safe area to the game whenever
 * the window's insets change, so that the controls and texts keep clear of the cutout.
 */
public class WorksiteRushActivity extends SDLActivity {
    // src/app/safe_area.cpp: pixels at each edge that the game's UI keeps clear of.
    private static native void nativeSafeAreaChanged(int left, int top, int right, int bottom);

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.P) {
            WindowManager.LayoutParams attributes = getWindow().getAttributes();
            attributes.layoutInDisplayCutoutMode = WindowManager.LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_SHORT_EDGES;
            getWindow().setAttributes(attributes);
        }
        View decor = getWindow().getDecorView();
        decor.setOnApplyWindowInsetsListener((view, insets) -> {
            reportSafeArea(insets);
            return view.onApplyWindowInsets(insets);
        });
    }

    private static void reportSafeArea(WindowInsets insets) {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.P) {
            DisplayCutout cutout = insets.getDisplayCutout();
            if (cutout != null) {
                left = cutout.getSafeInsetLeft();
                top = cutout.getSafeInsetTop();
                right = cutout.getSafeInsetRight();
                bottom = cutout.getSafeInsetBottom();
            }
        }
        try {
            nativeSafeAreaChanged(left, top, right, bottom);
        } catch (UnsatisfiedLinkError e) {
            // The game's library did not load: SDL's activity shows its own error for that.
        }
    }
}
