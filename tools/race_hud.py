#!/usr/bin/env python3
"""Writes the race's on-screen display (assets/prefabs/race_hud.json): the countdown, mission and
time texts, the two steering layouts, the crane's controls, the refuel mini-game, the end panel,
the pause and quit menus, on a 1280x720 canvas that matches the screen's height and, on a dense
phone screen, grows so that its smallest touch pads stay about 9 mm across; and the place the
minimap is drawn in, so that it scales and moves with the rest. The output is
checked in; `--check` writes nothing and fails while it differs (generated_files.py)."""
import sys

from generated_files import Outputs

YELLOW, DARK, WHITE, GOLD, GREEN = "#f2b81cff", "#1a1a1aff", "#ffffffff", "#ffd21fff", "#7dff7dff"
TOUCH, WHEEL_TOUCH, CRANE_BLUE, PLATE = "#ffffff88", "#ffffff66", "#8fd1ffcc", "#101820b3"
CENTRE, TOP, TOP_LEFT, TOP_RIGHT = (0.5, 0.5), (0.5, 1), (0, 1), (1, 1)
BOTTOM_LEFT, BOTTOM_RIGHT = (0, 0), (1, 0)


def rect(pos=(0, 0), size=(0, 0), anchor=CENTRE, anchor_max=None):
    return {"type": "UiRect", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


FULL = rect(anchor=(0, 0), anchor_max=(1, 1))


def text(value, font, bold, align=1, color=WHITE, outline=None, outline_color=None):
    t = {"type": "TextLabel", "text": value, "fontSize": font, "bold": bold, "align": align}
    if color:
        t["color"] = color
    if outline:
        t["outlineWidth"] = outline
    if outline_color:
        t["outlineColor"] = outline_color
    return t


def plate_text(font, color, outline=None, value=""):
    # The texts on the small plates (crane, hint, speed) are centred by the label's default.
    t = {"type": "TextLabel", "text": value, "fontSize": font, "color": color, "bold": True}
    if outline:
        t["outlineWidth"] = outline
    return t


def obj(name, *components, children=None, active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    o["components"] = list(components)
    if children is not None:
        o["children"] = children
    return o


def label(name, value, pos, size, font, bold, align=1, color=WHITE, anchor=CENTRE, outline=None, outline_color=None):
    return obj(name, rect(pos, size, anchor), text(value, font, bold, align, color, outline, outline_color))


def image(color, rounded=None, raycast=None, **fill):
    i = {"type": "Image", "color": color}
    if rounded is not None:
        i["rounded"] = rounded
    i.update(fill)
    if raycast is not None:
        i["raycastTarget"] = raycast
    return i


def caption(name, value, size, font=34, color=DARK):
    """A control's own text, filling it."""
    return label(name + "Label", value, (0, 0), size, font, True, color=color)


def button(name, value, action, pos, size, font=30, anchor=CENTRE, extra=()):
    return obj(name, rect(pos, size, anchor), image(YELLOW, True),
               {"type": "Button", "onClick": {"target": ".", "action": action}}, *extra,
               children=[caption(name, value, size, font)])


def axis(value, axis_name=None, style=0):
    a = {"type": "TouchAxisControl", "style": style, "pressedValue": value}
    if axis_name:
        a["axisName"] = axis_name
    return a


def hand_brake():
    return {"type": "TouchButtonControl", "axisName": "Jump"}


def pad(name, value, pos, size, control, anchor, color=TOUCH, font=34):
    """A touch control: a rounded pad with its word on it."""
    controls = control if isinstance(control, list) else [control]
    return obj(name, rect(pos, size, anchor), image(color, True), *controls, children=[caption(name, value, size, font)])


def toggle(name, value, action, pos, group=None):
    t = {"type": "Toggle", "isOn": False}
    if group:
        t["group"] = group
    t["onValueChanged"] = {"target": ".", "action": action}
    return obj(name, rect(pos, (220, 56)), image("#ffffff33", True), t,
               children=[obj(name + "Label", rect((0, 0), (220, 56)), text(value, 26, False, color=None))])


def controls_group(name, children):
    return obj(name, FULL, {"type": "CanvasGroup", "alpha": 1, "interactable": False}, children=children)


# The pedals and the hand brake sit in the same places in both layouts.
GAS, BRAKE, HAND = ((-345, 170), (150, 150)), ((-505, 110), (140, 110)), ((-505, 240), (140, 90))

wheel = controls_group("WheelControl", [
    pad("SteeringWheel", "WHEEL", (190, 170), (260, 260), axis(1, "Horizontal", style=1), BOTTOM_LEFT, WHEEL_TOUCH),
    pad("WheelGas", "GAS", *GAS, axis(1, "Vertical"), BOTTOM_RIGHT),
    pad("WheelBrake", "BRAKE", *BRAKE, axis(-1, "Vertical"), BOTTOM_RIGHT),
    pad("WheelHandBrake", "HAND", *HAND, hand_brake(), BOTTOM_RIGHT),
])
arrows = controls_group("ArrowControl", [
    pad("ArrowLeft", "<", (100, 110), (150, 150), axis(-1, "Horizontal"), BOTTOM_LEFT),
    pad("ArrowRight", ">", (270, 110), (150, 150), axis(1, "Horizontal"), BOTTOM_LEFT),
    pad("ArrowUp", "GAS", *GAS, axis(1, "Vertical"), BOTTOM_RIGHT),
    pad("ArrowDown", "BRAKE", *BRAKE, axis(-1, "Vertical"), BOTTOM_RIGHT),
    pad("HandBrake", "HAND", *HAND, hand_brake(), BOTTOM_RIGHT),
])

# The crane's plate: swing left and right, and the sand button with the ring that fills while it
# is held.
ring = dict(fillMethod=2)
crane = obj("CraneControls", rect((0, -82), (420, 140), TOP), image(PLATE, True, False), children=[
    obj("CraneTitle", rect((0, 54), (420, 26)), plate_text(21, "#8fd1ffff", value="CRANE")),
    pad("Left", "<", (-140, -14), (110, 80), [{"type": "TouchButtonControl"}, axis(-1)], CENTRE, CRANE_BLUE, 44),
    pad("Right", ">", (140, -14), (110, 80), [{"type": "TouchButtonControl"}, axis(1)], CENTRE, CRANE_BLUE, 44),
    obj("SandButton", rect((0, -14), (88, 88)), image(YELLOW, False, **ring), {"type": "TouchButtonControl"}, children=[
        caption("SandButton", "SAND", (88, 88), 26),
        obj("SandRingTrack", rect((0, 0), (110, 110)), image("#00000099", None, False, fillMethod=2, ringWidth=0.18)),
        obj("SandRing", rect((0, 0), (110, 110)), image("#3ee06bff", None, False, fillMethod=2, fillAmount=0, ringWidth=0.18),
            {"type": "SandHoldRing", "ring": "CraneControls/SandButton/SandRing"}),
    ]),
])

mini_game = obj("MiniGameControl", FULL, children=[
    pad("WaterButton", "WATER", (-345, 330), (170, 110), {"type": "TouchButtonControl"}, BOTTOM_RIGHT, "#4aa3ffcc"),
    # Left of the minimap, which stays up through the mini-game.
    button("RefuelButton", "Refuel", "OnScreenDisplay.MiniGameRefillAction", (-350, 170), (180, 120), anchor=BOTTOM_RIGHT),
    obj("FuelSlider", rect((0, -230), (520, 36), TOP), {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 0}),
    label("FuelTitle", "Fuel", (0, -190), (300, 40), 28, False, anchor=TOP),
    label("FuelBonus", "", (0, -280), (300, 50), 36, True, color=GREEN, anchor=TOP),
])


# The end panel's sum, one line each: its title right-aligned left of the middle, its figure after.
END_ROWS = [("CurrentCredits", 100, False, WHITE), ("RaceBonus", 55, False, WHITE), ("FuelBonus", 10, False, WHITE),
            ("NewCredits", -35, True, WHITE)]  # the display turns the new total green on a gain
end_panel = obj("EndPanel", FULL, {"type": "CanvasGroup", "alpha": 0, "interactable": False}, children=[
    obj("Dim", FULL, image("#00000080")),
    obj("PanelBG", rect((0, 0), (760, 600)), image("#101820e6", True)),
    label("RaceCompleteText", "", (0, 245), (700, 80), 56, True, color=GOLD),
    # Why a lost race was lost, under the result line.
    label("FailReasonText", "", (0, 190), (700, 36), 28, True),
    label("TotalCreditsTitle", "", (0, 145), (600, 44), 34, True),
    *[label(n + "Title", "", (-170, y), (300, 44), 30, bold, 2) for n, y, bold, _ in END_ROWS],
    *[label(n + "Text", "", (160, y), (260, 44), 30, bold, 0, color) for n, y, bold, color in END_ROWS],
    button("NextRaceButton", "Next Race", "InGameAds.NextRaceButtonAd", (-240, -130), (215, 80)),
    button("RestartButton", "Restart", "InGameAds.RestartRaceButtonAd", (0, -130), (215, 80)),
    button("MainMenuButton", "Main Menu", "InGameAds.MainMenuButtonAd", (240, -130), (215, 80)),
    button("QuitButton", "Quit", "InGameAds.QuitRaceButtonAd", (0, -240), (200, 60), 26),
])

# What a delivery, a win and a loss look like (RaceFeedback moves them): a "+1" beside the job
# counter, a banner and confetti over the race, a red flash. None of them takes a press.
CONFETTI_COLOURS = ["#ffd21fff", "#ff5a36ff", "#3ee06bff", "#4aa3ffff", "#ffffffff", "#ff8fd1ff"]
confetti = obj("Confetti", FULL, active=False, children=[
    obj("Piece%d" % i, rect((0, 40), (12 + 6 * (i % 3), 18 + 5 * (i % 4)), (0.5, 1)),
        image(CONFETTI_COLOURS[i % len(CONFETTI_COLOURS)], None, False)) for i in range(48)])
feedback = [
    label("DeliveryFlourish", "", (400, -50), (140, 60), 40, True, anchor=TOP_LEFT, color=GOLD, outline=3),
    obj("FailFlash", FULL, image("#ff2a1a00", None, False), active=False),
    confetti,
    # Under the step hint's plate, over the vehicle: the hint goes on saying what comes next.
    label("CelebrationBanner", "Job complete!", (0, 70), (1000, 120), 64, True, color=GOLD, outline=5, outline_color="#000000e6"),
]

ESCAPE = [{"type": "KeyShortcut", "key": "Escape"}]
pause_menu = obj("PauseMenu", FULL, active=False, children=[
    obj("PausePanel", rect((0, 40), (900, 560)), image("#101820ff", True)),  # opaque: the race shows round it
    label("PausedTitle", "Paused", (0, 260), (400, 70), 56, True),
    button("ResumeButton", "Resume", "InGameAds.PauseButtonAd", (0, 170), (260, 76), extra=ESCAPE),
    button("PauseRestartButton", "Restart", "InGameAds.RestartRaceButtonAd", (-280, 170), (240, 76)),
    button("PauseMainMenuButton", "Main Menu", "InGameAds.MainMenuButtonAd", (280, 170), (240, 76)),
    toggle("SoundToggle", "Sound", "GameController.SoundOption", (0, 80)),
    toggle("LowQualityToggle", "Low", "GameController.ChangeQualitySettings", (-240, 0), "Quality"),
    toggle("MedQualityToggle", "Medium", "GameController.ChangeQualitySettings", (0, 0), "Quality"),
    toggle("HiQualityToggle", "High", "GameController.ChangeQualitySettings", (240, 0), "Quality"),
    toggle("WheelControlToggle", "Wheel", "GameController.ChangeControlMethod", (-130, -80), "Steering"),
    toggle("ArrowControlToggle", "Arrows", "GameController.ChangeControlMethod", (130, -80), "Steering"),
    button("PauseQuitButton", "Quit", "InGameAds.QuitRaceButtonAd", (0, -180), (220, 70), 26),
])

quit_menu = obj("QuitMenu", FULL, image("#000000cc"), active=False, children=[
    obj("QuitPanel", rect((0, 20), (720, 320)), image("#101820ff", True)),
    label("QuitQuestion", "Quit the game?", (0, 80), (600, 70), 48, True),
    button("QuitConfirmButton", "Quit", "GameController.QuitConfirm", (-140, -40), (220, 80)),
    button("QuitCancelButton", "Cancel", "GameController.QuitCancel", (140, -40), (220, 80)),
])

END_TEXTS = ["RaceCompleteText", "TotalCreditsTitle", "CurrentCreditsTitle", "RaceBonusTitle", "FuelBonusTitle",
             "NewCreditsTitle", "CurrentCreditsText", "RaceBonusText", "FuelBonusText", "NewCreditsText"]
display = {"type": "OnScreenDisplay", "countDownText": "CountDownText", "timeLimitTitle": "TimeLimitTitle",
           "timeLimitText": "TimeLimitText", "endRaceGroup": "EndPanel", "panelBG": "EndPanel/PanelBG"}
for name in END_TEXTS:
    display[name[0].lower() + name[1:]] = "EndPanel/" + name
display.update({"missionText": "MissionText", "continueMissionButton": "ContinueMissionButton",
                "continueMiniGameButton": "ContinueMiniGameButton", "fuelSlider": "MiniGameControl/FuelSlider",
                "fuelBonus": "MiniGameControl/FuelBonus", "jobDonePercent": "JobDonePercent",
                "wheelControl": "WheelControl", "arrowControl": "ArrowControl", "miniGameControl": "MiniGameControl",
                "craneControls": "CraneControls", "failReasonText": "EndPanel/FailReasonText",
                "siteLimitText": "SiteLimitText",
                "soundsPlayer": ".", "countdownClip": "countdown_beep", "startClip": "start"})

# The template's root holds the race's display and its pause menu's controllers.
hud = {"root": {"name": "RaceHUD", "components": [
    # A reference pixel at least 1/240 inch, so the 88-pixel SAND pad is 9.3 mm; the layout holds
    # down to 1280x660 reference pixels, which bounds how far the density grows it.
    {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 1, "sortOrder": 10,
     "referenceDpi": 240, "minReferenceSize": [1280, 660]},
    FULL,
    {"type": "AudioSource", "volume": 0.8},
    {"type": "PlayerWealth"},
    {"type": "EarningsController"},
    display,
    {"type": "GameController", "soundToggle": "PauseMenu/SoundToggle", "lowQualityToggle": "PauseMenu/LowQualityToggle",
     "medQualityToggle": "PauseMenu/MedQualityToggle", "hiQualityToggle": "PauseMenu/HiQualityToggle",
     "wheelControlToggle": "PauseMenu/WheelControlToggle", "arrowControlToggle": "PauseMenu/ArrowControlToggle",
     "pauseMenu": "PauseMenu", "pauseBG": "PauseBG", "quitMenu": "QuitMenu"},
    {"type": "InGameAds"},
    {"type": "RaceFeedback", "jobCounter": "JobDonePercent", "deliveryFlourish": "DeliveryFlourish",
     "celebrationBanner": "CelebrationBanner", "confetti": "Confetti", "failFlash": "FailFlash",
     "resultText": "EndPanel/RaceCompleteText"},
], "children": [
    label("MissionText", "", (0, 40), (900, 140), 40, True, outline=3),
    label("CountDownText", "", (0, 30), (320, 150), 120, True, color=GOLD, outline=6, outline_color="#000000e6"),
    label("TimeLimitTitle", "", (-250, -40), (220, 40), 26, False, anchor=TOP_RIGHT, outline=2),
    label("TimeLimitText", "", (-250, -85), (220, 60), 48, True, anchor=TOP_RIGHT, outline=2),
    label("JobDonePercent", "", (200, -50), (340, 50), 32, True, 0, anchor=TOP_LEFT, outline=2),
    # The minimap (drawn by the scene's Minimap in the overlay pass) in the bottom-right corner,
    # 256 pixels square on a 1280x720 screen, clear of the pedals on its left.
    obj("MinimapArea", rect((-128, 128), (256, 256), BOTTOM_RIGHT)),
    wheel,
    arrows,
    crane,
    button("ContinueMissionButton", "Continue", "OnScreenDisplay.MiniGameMission", (0, -60), (320, 90)),
    button("ContinueMiniGameButton", "Continue", "OnScreenDisplay.MiniGameMission", (0, -60), (320, 90)),
    mini_game,
    button("PauseButton", "II", "InGameAds.PauseButtonAd", (-60, -150), (80, 80), 34, TOP_RIGHT, ESCAPE),
    # The step hint under the crane's plate, and the speed beside the steering, on plates of their own.
    obj("MissionHint", rect((0, -182), (660, 48), TOP), image(PLATE, True, False), plate_text(32, WHITE, 2),
        {"type": "MissionHint", "hintText": "MissionHint", "plate": "MissionHint", "craneTitle": "CraneControls/CraneTitle"}),
    obj("Speedometer", rect((525, 58), (190, 64), BOTTOM_LEFT),
        {"type": "CanvasGroup", "alpha": 0, "interactable": False, "blocksRaycasts": False}, image(PLATE, True, False),
        {"type": "Speedometer", "speedText": "Speedometer/SpeedText", "group": "Speedometer"},
        children=[obj("SpeedText", rect((0, 0), (190, 64)), plate_text(36, WHITE, 2))]),
    # The site's speed limit, over the speed it limits; empty outside the site.
    label("SiteLimitText", "", (525, 112), (260, 40), 28, True, anchor=BOTTOM_LEFT, color=GOLD, outline=2),
    *feedback,
    end_panel,
    obj("PauseBG", FULL, image("#000000b3"), active=False),
    pause_menu,
    quit_menu,
]}}

outputs = Outputs(__doc__)
outputs.add_scene("assets/prefabs/race_hud.json", hud)
sys.exit(outputs.finish())
