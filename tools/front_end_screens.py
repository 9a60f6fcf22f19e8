#!/usr/bin/env python3
"""Writes the front-end screens (boot, loading, main menu with its UI template, level selection)
as scene files; the output is checked in. `--check` writes nothing and fails while a checked-in
file differs (generated_files.py)."""
import sys

from generated_files import Outputs

OUTPUTS = Outputs(__doc__)

YELLOW, DARK, WHITE = "#f2b81cff", "#1a1a1aff", "#ffffffff"


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), anchor_max=None, pivot=None):
    r = {"type": "UiRect", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


FULL = dict(anchor=(0, 0), anchor_max=(1, 1), size=(0, 0))


def label(name, text, pos=(0, 0), size=(300, 60), font=32, color=WHITE, bold=False, align=1, anchor=(0.5, 0.5), pivot=None):
    return {"name": name, "components": [rect(pos, size, anchor, pivot=pivot),
            {"type": "TextLabel", "text": text, "fontSize": font, "bold": bold, "align": align, "color": color}]}


def button(name, text, target, action, pos, size, font=32, anchor=(0.5, 0.5), color=YELLOW, extra=(), argument=None):
    click = {"target": target, "action": action}
    if argument is not None:
        click["argument"] = argument
    return {"name": name, "components": [rect(pos, size, anchor), {"type": "Image", "color": color, "rounded": True},
            {"type": "Button", "onClick": click}, *extra],
            "children": [label(name + "Label", text, size=size, font=font, color=DARK, bold=True)]}


def toggle(name, text, target, action, pos, group=None, on=True):
    t = {"type": "Toggle", "isOn": on, "onValueChanged": {"target": target, "action": action}}
    if group:
        t["group"] = group
    return {"name": name, "components": [rect(pos, (240, 52)), {"type": "Image", "color": "#ffffff22", "rounded": True}, t],
            "children": [label(name + "Label", text, pos=(26, 0), size=(180, 52), font=26, align=0)]}


def panel(name, size, color="#101820e6", pos=(0, 0), active=True, components=(), children=()):
    # Square corners: the painter rounds by a quarter of the shorter side, too much for a panel.
    o = {"name": name, "components": [rect(pos, size), {"type": "Image", "color": color}, *components],
         "children": list(children)}
    if not active:
        o["active"] = False
    return o


def box(name, pos, size, color, mesh=0, rotation=None, shadows=True):
    o = {"name": name, "position": list(pos),
         "components": [{"type": "MeshRenderer", "mesh": mesh, "size": list(size), "color": list(color), "castShadows": shadows}]}
    if rotation:
        o["rotation"] = list(rotation)
    return o


# Everything of a player vehicle that drives, collides or sounds, switched off: what is left is
# its look, for the garage's turntable and the menu's parked vehicle.
def parked(prefab, name=None, pos=(0, 0, 0), rotation=(0, 0, 0)):
    off = [{"component": t, "enabled": False} for t in ("RigidBody", "CarController", "CarUserControl", "CraneControl", "AudioSource")]
    off += [{"object": "Body", "component": t, "enabled": False} for t in ("BoxCollider", "BrakeLight")]
    for w in ("WheelFL", "WheelFR", "WheelRL", "WheelRR"):
        off += [{"object": w, "component": t, "enabled": False} for t in ("WheelCollider", "WheelEffects", "AudioSource")]
    off += [{"object": "Crane/CraneBody/CraneReach", "component": "SphereCollider", "enabled": False},
            {"object": "EngineNote", "component": "AudioSource", "enabled": False},
            {"object": "EngineNote", "component": "EngineSound", "enabled": False}]
    o = {"prefab": prefab, "position": list(pos), "rotation": list(rotation), "overrides": off}
    if name:
        o["name"] = name
    return o


def write(path, data):
    OUTPUTS.add_scene(path, data)


# ---------------------------------------------------------------- boot
# The title, a "Loading" whose dots keep moving while the configuration file and the picture are
# on their way, and the promotion, hidden until its picture has arrived.
def button_text(text, color):
    return {"name": "Label", "components": [rect(**FULL), {"type": "TextLabel", "text": text, "fontSize": 44, "bold": True, "align": 1, "color": color}]}


def store_button(name, text, action, pos):
    return {"name": name, "active": False, "components": [
        rect(pos, (400, 90)), {"type": "Image", "color": YELLOW, "rounded": True},
        {"type": "Button", "onClick": {"target": "ProgressCheck", "action": action}}],
        "children": [{"name": "Label", "components": [rect((0, 0), (400, 90)),
                      {"type": "TextLabel", "text": text, "fontSize": 30, "bold": True, "align": 1, "color": "#1b1b1fff"}]}]}


boot = {"name": "Boot", "objects": [
    {"name": "Camera", "components": [{"type": "Camera", "backgroundColor": [0.1, 0.1, 0.12, 1]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Title", "components": [rect((0, 0), (0, 0), (0, 0.4), (1, 0.6)), {"type": "TextLabel", "text": "Worksite Rush", "fontSize": 48}]},
        # Left-aligned from where "Loading" starts centred, so the dots grow to the right.
        label("WorkingText", "Loading", (-58, -90), (300, 50), 30, "#c8c8d0ff", False, 0, pivot=(0, 0.5)),
        {"name": "PromoImage", "active": False, "components": [rect((0, 0), (640, 360)), {"type": "Image", "color": WHITE, "raycastTarget": False}]},
        {"name": "CloseAdButton", "active": False, "components": [
            rect((-28, -28), (88, 88), (1, 1), pivot=(1, 1)), {"type": "Image", "color": "#26262cff", "rounded": True},
            {"type": "Button", "onClick": {"target": "Initialization", "action": "Initialization.AutoPromoClose"}}],
         "children": [button_text("X", WHITE)]},
        {"name": "AutoPromoButton", "active": False, "components": [
            rect((0, 36), (360, 96), (0.5, 0), pivot=(0.5, 0)), {"type": "Image", "color": YELLOW, "rounded": True},
            {"type": "Button", "onClick": {"target": "Initialization", "action": "Initialization.AutoPromoOpen"}}],
         "children": [button_text("Get it!", "#1b1b1fff")]},
        # While the progress store cannot be read: a line while the boot waits for it, then a panel
        # that says why, with a way on (ProgressCheck shows the buttons that fit the case).
        dict(label("StoreWaiting", "Loading your progress...", (0, -140), (900, 60), 30), active=False),
        {"name": "StorePanel", "active": False, "components": [rect((0, 0), (1100, 520)), {"type": "Image", "color": "#101820f2"}],
         "children": [
             label("StoreMessage", "", (0, 80), (1040, 300), 28),
             store_button("TryAgainButton", "Try again", "ProgressCheck.TryAgain", (-250, -180)),
             store_button("WithoutSavingButton", "Play without saving", "ProgressCheck.PlayWithoutSaving", (250, -180)),
             store_button("ContinueButton", "Continue", "ProgressCheck.Continue", (0, -180)),
         ]},
    ]},
    # The progress check runs first; it starts the rest of the boot once the store has been read
    # (or the player chose to go on without it).
    {"name": "ProgressCheck", "components": [{"type": "ProgressCheck", "boot": "Initialization", "waiting": "Canvas/StoreWaiting",
                                               "panel": "Canvas/StorePanel", "message": "Canvas/StorePanel/StoreMessage",
                                               "tryAgainButton": "Canvas/StorePanel/TryAgainButton",
                                               "withoutSavingButton": "Canvas/StorePanel/WithoutSavingButton",
                                               "continueButton": "Canvas/StorePanel/ContinueButton"}]},
    {"name": "Initialization", "components": [{"type": "Initialization", "promoImage": "Canvas/PromoImage", "closeAdButton": "Canvas/CloseAdButton",
                                                "autoPromoButton": "Canvas/AutoPromoButton", "workingText": "Canvas/WorkingText"}],
     "active": False},
]}
write("assets/scenes/boot.json", boot)

# ---------------------------------------------------------------- loading
def part(name, pos, size, color, rounded=False):
    return {"name": name, "components": [rect(pos, size), {"type": "Image", "color": color, "rounded": rounded, "raycastTarget": False}]}


# The bar that fills over the loading screen's four seconds, with a little crane truck driving
# on its end (LoadingAds moves it).
def progress_bar(pos):
    truck = {"name": "ProgressTruck", "components": [rect((0, 34), (84, 48), (0, 0.5))], "children": [
        part("TruckBed", (-12, -2), (50, 22), "#f28c1cff"), part("TruckCab", (24, 2), (24, 30), "#2a2f36ff"),
        part("TruckGlass", (27, 8), (14, 11), "#8fd1ffff"), part("TruckBoom", (-14, 18), (44, 5), "#ffd21fff"),
        part("TruckWheelRear", (-22, -16), (16, 16), "#111111ff", True), part("TruckWheelFront", (22, -16), (16, 16), "#111111ff", True)]}
    return {"name": "ProgressTrack", "components": [rect(pos, (820, 20)), {"type": "Image", "color": "#0c141dff", "raycastTarget": False}],
            "children": [{"name": "ProgressFill", "components": [rect(**FULL), {"type": "Image", "color": YELLOW, "fillMethod": 1,
                                                                                  "fillAmount": 0, "raycastTarget": False}]},
                         truck]}


loading = {"name": "Loading", "objects": [
    {"name": "Camera", "components": [{"type": "Camera", "backgroundColor": [0.11, 0.16, 0.22, 1]}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}], "children": [
        {"name": "Background", "components": [rect(**FULL), {"type": "Image", "color": "#1d2b3aff"}]},
        label("Title", "Worksite Rush", (0, 110), (900, 120), 84, "#ffd21fff", True),
        progress_bar((0, -40)),
        # Left-aligned from where "Loading" starts centred, so the dots grow to the right.
        label("LoadingText", "Loading", (-82, -130), (300, 70), 44, WHITE, False, 0, pivot=(0, 0.5)),
    ]},
    # The two ad components come first: begins run in scene order, and LoadingAds's begin calls
    # into GoogleAds, which finds its partners at its own begin.
    {"name": "LoadingAdverts", "components": [{"type": "GoogleAds"}, {"type": "FacebookAds"}]},
    {"name": "LoadingScreen", "components": [{"type": "LoadingAds", "loadingText": "Canvas/LoadingText", "adWaitSeconds": 3,
                                              "progressFill": "Canvas/ProgressTrack/ProgressFill",
                                              "progressMarker": "Canvas/ProgressTrack/ProgressTruck"}]},
]}
write("assets/scenes/loading.json", loading)

# ---------------------------------------------------------------- main menu UI template
# The garage's vehicles, in the order of the race's player vehicles: number, template, price, stats.
CARS = [
    (1, "prefabs/player_crane_truck.json", 0, (5, 6, 6), "Crane Truck"),
    (2, "prefabs/player_fire_truck.json", 4000, (4, 8, 4), "Fire Truck"),
    (3, "prefabs/player_pickup.json", 6000, (7, 5, 8), "Pickup"),
    (4, "prefabs/player_dump_truck.json", 9000, (3, 10, 3), "Dump Truck"),
    (5, "prefabs/player_service_van.json", 12000, (9, 4, 9), "Service Van"),
]
GARAGE = (200, 0, 0)

menu = {"name": "Menu", "components": [rect(**FULL), {"type": "CanvasGroup"}], "children": [
    label("Title", "Worksite Rush", (80, -40), (700, 110), 76, "#ffd21fff", True, 0, (0, 1), (0, 1)),
    label("Subtitle", "Drive. Load. Deliver.", (84, -140), (700, 50), 30, WHITE, False, 0, (0, 1), (0, 1)),
    button("PlayButton", "Play", ".", "MainMenuAds.PlayButtonAd", (250, 80), (340, 96), 44, (0, 0.5)),
    button("GarageButton", "Garage", ".", "MainMenuController.PlayOpenCarSelection", (250, -40), (340, 80), 34, (0, 0.5)),
    button("OptionsButton", "Options", ".", "MainMenuAds.OptionsButtonAd", (250, -140), (340, 80), 34, (0, 0.5)),
    button("QuitButton", "Quit", ".", "MainMenuAds.QuitButtonAd", (250, -240), (340, 70), 30, (0, 0.5)),
]}
credits = {"name": "Credits", "components": [rect((-170, -60), (280, 64), (1, 1)), {"type": "Image", "color": "#000000aa", "rounded": True}],
           "children": [label("CreditsLabel", "5000 cr", size=(260, 64), font=34, color="#ffd21fff", bold=True)]}

# Opaque: the menu's buttons lie under it.
options = panel("OptionsPanel", (760, 560), "#101820ff", active=False, children=[
    label("OptionsTitle", "Options", (0, 230), (600, 70), 48, WHITE, True),
    label("AudioHeading", "Menu", (-190, 160), (300, 44), 28, "#ffd21fff", True),
    toggle("MusicToggle", "Music", ".", "AudioController.MusicControl", (-190, 105)),
    toggle("SoundToggle", "Sounds", ".", "AudioController.SoundControl", (-190, 45)),
    label("GameHeading", "Game", (190, 160), (300, 44), 28, "#ffd21fff", True),
    toggle("GameSoundToggle", "Sound", ".", "GameController.SoundOption", (190, 105)),
    label("QualityHeading", "Graphics", (-190, -25), (300, 44), 28, "#ffd21fff", True),
    toggle("LowQualityToggle", "Low", ".", "GameController.ChangeQualitySettings", (-190, -80), "Quality", False),
    toggle("MedQualityToggle", "Medium", ".", "GameController.ChangeQualitySettings", (-190, -140), "Quality", False),
    toggle("HiQualityToggle", "High", ".", "GameController.ChangeQualitySettings", (-190, -200), "Quality", False),
    label("SteeringHeading", "Steering", (190, -25), (300, 44), 28, "#ffd21fff", True),
    toggle("WheelControlToggle", "Wheel", ".", "GameController.ChangeControlMethod", (190, -80), "Steering", False),
    toggle("ArrowControlToggle", "Arrows", ".", "GameController.ChangeControlMethod", (190, -140), "Steering", False),
    button("OptionsCloseButton", "Close", ".", "MainMenuController.OptionsMenuClose", (190, -215), (220, 64), 28),
])


def stat(name, text, y):
    return {"name": name + "Row", "components": [rect((0, y), (400, 40))], "children": [
        label(name + "Label", text, (-120, 0), (150, 40), 24, WHITE, True, 0),
        {"name": name, "components": [rect((70, 0), (240, 18)),
                                     {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 5,
                                      "fillColor": [0.95, 0.72, 0.1, 1], "backgroundColor": [0.1, 0.1, 0.1, 0.85]}]}]}


GREY = "#d8d8d8ff"


def glyph(name, pos, size, color, rounded=False, children=()):
    return {"name": name, "components": [rect(pos, size), {"type": "Image", "color": color, "rounded": rounded, "raycastTarget": False}],
            "children": list(children)}


# A small padlock beside the buy button of a vehicle the player cannot afford: the shackle as
# three bars over the body, the keyhole in it.
lock = {"name": "LockImage", "active": False, "components": [rect((-175, -160), (60, 72))], "children": [
    glyph("ShackleLeft", (-13, 18), (7, 26), GREY), glyph("ShackleRight", (13, 18), (7, 26), GREY),
    glyph("ShackleTop", (0, 29), (33, 7), GREY),
    glyph("LockBody", (0, -8), (50, 38), "#c99a10ff", True, [glyph("KeyHole", (0, 2), (8, 16), "#1a1a1aff", True)]),
]}

# The card right of the turntable: the vehicle's name and tag, its stats, and the offer (price
# and buy button) that goes once the vehicle is owned. Its top stays under the Play button and
# the credits, which sit at the top right.
CARD_AT, CARD_SIZE = (-250, -75), (440, 460)
info_card = {"name": "InfoCard", "components": [rect(CARD_AT, CARD_SIZE, (1, 0.5)), {"type": "Image", "color": "#101820d9"}], "children": [
    label("CarName", "", (0, 185), (420, 56), 42, "#ffd21fff", True),
    label("CarTag", "", (0, 140), (420, 34), 22, WHITE, True),
    stat("SpeedBar", "Speed", 80), stat("PowerBar", "Power", 35), stat("SteerBar", "Steering", -10),
    {"name": "BuyCarOffer", "components": [rect((0, -120), (440, 180)),
                                           {"type": "BuyCar", "confirmPanel": "Garage/ConfirmPurchase",
                                            "confirmText": "Garage/ConfirmPurchase/ConfirmQuestion"}],
     "children": [label("CarPrice", "", (0, 40), (420, 50), 32, WHITE, True),
                  button("BuyCarButton", "Buy", "Garage/InfoCard/BuyCarOffer", "BuyCar.AskToBuy", (0, -40), (240, 72), 34)]},
    lock,
]}

# Where the vehicle stands on the screen: between the arrows, under the title, left of the card.
# The garage camera frames the whole vehicle inside it (GarageFraming), whatever the screen's shape.
AREA_LEFT, AREA_RIGHT, AREA_TOP, AREA_BOTTOM = 140, 590, 110, 20
vehicle_area = {"name": "VehicleArea", "components": [rect(((AREA_LEFT - AREA_RIGHT) / 2, (AREA_BOTTOM - AREA_TOP) / 2),
                                                           (-(AREA_LEFT + AREA_RIGHT), -(AREA_TOP + AREA_BOTTOM)), (0, 0), (1, 1))]}

# The question before a purchase, over everything else of the garage: its dim stops the arrows
# and the buttons below it while it is up.
confirm = {"name": "ConfirmPurchase", "active": False, "components": [rect(**FULL), {"type": "Image", "color": "#000000b3"}], "children": [
    panel("ConfirmPanel", (640, 300), "#101820ff", (0, 10)),
    label("ConfirmQuestion", "", (0, 80), (600, 110), 38, WHITE, True),
    button("ConfirmYesButton", "Yes", "Garage/InfoCard/BuyCarOffer", "BuyCar.ConfirmPurchase", (-130, -50), (220, 80), 32),
    button("ConfirmNoButton", "No", "Garage/InfoCard/BuyCarOffer", "BuyCar.CancelPurchase", (130, -50), (220, 80), 32),
]}

garage = {"name": "Garage", "active": False, "components": [rect(**FULL), {
    "type": "CarSelection", "carPriceText": "Garage/InfoCard/BuyCarOffer/CarPrice", "prevCarArrow": "Garage/PrevCarArrow",
    "nextCarArrow": "Garage/NextCarArrow", "buyCarButton": "Garage/InfoCard/BuyCarOffer", "lockImage": "Garage/InfoCard/LockImage",
    "playButton": "Garage/GaragePlayButton", "speedSlider": "Garage/InfoCard/SpeedBarRow/SpeedBar",
    "powerSlider": "Garage/InfoCard/PowerBarRow/PowerBar", "steerSlider": "Garage/InfoCard/SteerBarRow/SteerBar",
    "carNameText": "Garage/InfoCard/CarName", "carTagText": "Garage/InfoCard/CarTag",
    "allCars": []}], "children": [
    vehicle_area,
    label("GarageTitle", "Garage", (0, -60), (600, 80), 56, "#ffd21fff", True, 1, (0.5, 1)),
    button("GarageBackButton", "Back", ".", "MainMenuController.PlayCloseCarSelection", (110, -60), (160, 64), 28, (0, 1)),
    button("PrevCarArrow", "<", "Garage", "CarSelection.PrevCar", (75, -45), (100, 120), 64, (0, 0.5)),
    button("NextCarArrow", ">", "Garage", "CarSelection.NextCar", (-(AREA_RIGHT - 55), -45), (100, 120), 64, (1, 0.5)),
    info_card,
    button("GaragePlayButton", "Play", ".", "MainMenuAds.PlayButtonAd", (-150, -140), (220, 70), 34, (1, 1)),
    confirm,
]}
QUIT_AT, QUIT_PANEL_SIZE = (220, 10), (600, 280)

# The template's root holds the menu's controllers; the scene points them at its cameras and models.
ui = {"root": {"name": "MainMenuUI", "components": [
    {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5},
    rect(**FULL),
    {"type": "PlayerWealth"},
    {"type": "GameController", "quitMenu": "QuitMenu", "soundToggle": "OptionsPanel/GameSoundToggle",
     "lowQualityToggle": "OptionsPanel/LowQualityToggle", "medQualityToggle": "OptionsPanel/MedQualityToggle",
     "hiQualityToggle": "OptionsPanel/HiQualityToggle", "wheelControlToggle": "OptionsPanel/WheelControlToggle",
     "arrowControlToggle": "OptionsPanel/ArrowControlToggle"},
    {"type": "MainMenuController", "coinsText": "Credits/CreditsLabel", "mainMenu": "Menu", "carSelection": "Garage",
     "optionsMenu": "OptionsPanel"},
    {"type": "AudioController", "musicToggle": "OptionsPanel/MusicToggle", "soundToggle": "OptionsPanel/SoundToggle"},
    {"type": "MainMenuAds"},
], "children": [menu, credits, options, garage,
    # The dialog on a panel of its own, right of the menu's buttons so that none lies under its own.
    {"name": "QuitMenu", "active": False, "components": [rect(**FULL), {"type": "Image", "color": "#000000cc"}], "children": [
        panel("QuitPanel", QUIT_PANEL_SIZE, "#101820ff", QUIT_AT),
        label("QuitQuestion", "Quit the game?", (QUIT_AT[0], 60), (520, 70), 48, WHITE, True),
        button("QuitConfirmButton", "Quit", ".", "GameController.QuitConfirm", (QUIT_AT[0] - 130, -50), (220, 80), 30),
        button("QuitCancelButton", "Cancel", ".", "GameController.QuitCancel", (QUIT_AT[0] + 130, -50), (220, 80), 30)]},
]}}
write("assets/prefabs/main_menu_ui.json", ui)

# ---------------------------------------------------------------- main menu scene
# The menu's backdrop: the town with its traffic driving round, from the level tool.
backdrop = {"name": "Backdrop", "children": [{"prefab": "prefabs/main_menu_town.json", "name": "Town"}]}
garage_cars = []
for number, prefab, price, (speed, power, steering), car_name in CARS:
    garage_cars.append({"name": "GarageCar%d" % number, "active": False, "components": [
        {"type": "CarPossessionStatus", "carNumber": number, "carValue": price},
        {"type": "CarStats", "carName": car_name, "speed": speed, "power": power, "steering": steering}],
        "children": [parked(prefab, pos=(0, 0.85, 0))]})
ui_copy = {"prefab": "prefabs/main_menu_ui.json", "name": "MainMenuUI", "overrides": [
    {"component": "MainMenuController", "mainCamera": "MainCamera", "secondaryCamera": "GarageCamera"},
    {"component": "AudioController", "musicContainer": "Music", "soundContainer": "Sounds"},
    {"object": "Garage", "component": "CarSelection", "allCars": ["Garage3D/Turntable/GarageCar%d" % c[0] for c in CARS]},
]}
main_menu = {"name": "MainMenu", "objects": [
    {"name": "Sun", "rotation": [42, -40, 0], "components": [{"type": "Light", "intensity": 1.0, "color": [1, 0.95, 0.86], "ambient": [0.4, 0.42, 0.48]}]},
    {"name": "MainCamera", "tag": "MainCamera", "position": [-4.5, 3.6, -6], "rotation": [8, 14, 0],
     "components": [{"type": "Camera", "fieldOfView": 55, "depth": 1, "farClip": 600, "backgroundColor": [0.55, 0.74, 0.92, 1],
                    "sky": True}]},
    {"name": "GarageCamera", "active": False, "position": [GARAGE[0], 3.0, -10.5], "rotation": [12, 0, 0],
     "components": [{"type": "Camera", "fieldOfView": 45, "depth": 1, "backgroundColor": [0.14, 0.15, 0.18, 1]},
                    {"type": "GarageFraming", "carSelection": "MainMenuUI/Garage", "framingArea": "MainMenuUI/Garage/VehicleArea"}]},
    backdrop,
    {"name": "Garage3D", "position": list(GARAGE), "children": [
        box("GarageFloor", (0, 0, 0), (60, 1, 60), (0.22, 0.23, 0.26), 4, shadows=False),
        box("GarageWall", (0, 8, 14), (60, 16, 0.5), (0.3, 0.31, 0.35)),
        box("TurntableDisc", (0, 0.1, 0), (9, 0.2, 9), (0.33, 0.34, 0.37), 1),
        box("StripeL", (-6, 0.03, 0), (0.3, 0.02, 14), (0.95, 0.72, 0.1), shadows=False),
        box("StripeR", (6, 0.03, 0), (0.3, 0.02, 14), (0.95, 0.72, 0.1), shadows=False),
        {"name": "GarageLamp", "position": [0, 7, -4], "components": [{"type": "Light", "lightType": 1, "color": [1, 0.95, 0.85], "intensity": 2.5, "range": 18}]},
        {"name": "Turntable", "position": [0, 0.2, 0], "rotation": [0, 30, 0],
         "components": [{"type": "GeneralRotation", "rotationSpeedY": 0.4}], "children": garage_cars},
    ]},
    {"name": "Music", "components": [{"type": "AudioSource", "clip": "menu_music", "loop": True, "playOnAwake": True, "volume": 0.5}]},
    {"name": "Sounds", "components": [{"type": "AudioSource", "clip": "town_ambience", "loop": True, "playOnAwake": True, "volume": 0.35}]},
    ui_copy,
    # A first start measures the menu's frames (its town has the race's kind of traffic) for the
    # quality level; the player's choice in the options replaces it.
    {"name": "AutoQuality", "components": [{"type": "AutoQuality"}]},
]}
write("assets/scenes/main_menu.json", main_menu)

# ---------------------------------------------------------------- level selection
LEVELS = ["Level 1", "Level 2", "Level 3", "Level 4"]
# Each card: the level's picture (drawn by tools/level_pictures from the level itself), its name
# and the best time the player has set on it.
CARD_SIZE, PICTURE_SIZE = (280, 300), (260, 146)
level_buttons = []
for i, name in enumerate(LEVELS):
    n = i + 1
    x = -450 + 300 * i
    level_buttons.append({"name": "Level%dButton" % n, "components": [
        rect((x, -10), CARD_SIZE), {"type": "Image", "color": YELLOW},
        {"type": "Button", "onClick": {"target": "Canvas/Level%dButton" % n, "action": "ButtonLevel.PlayLevel"}},
        {"type": "ButtonLevel", "levelToPlay": n, "bestTimeText": "Canvas/Level%dButton/Level%dBest" % (n, n)}],
        "children": [{"name": "Level%dPicture" % n, "components": [
                         rect((0, (CARD_SIZE[1] - PICTURE_SIZE[1]) / 2 - 10), PICTURE_SIZE),
                         {"type": "Image", "spritePath": "textures/levels/level_%d.png" % n, "raycastTarget": False}]},
                     label("Level%dLabel" % n, name, (0, -50), (260, 56), 38, DARK, True),
                     label("Level%dBest" % n, "No record yet", (0, -105), (260, 44), 24, DARK, False)]})
level_selection = {"name": "LevelSelection", "objects": [
    {"name": "Camera", "components": [{"type": "Camera", "backgroundColor": [0.2, 0.3, 0.45, 1]}]},
    {"name": "LevelSelection", "components": [{"type": "LevelSelection"}, {"type": "SelectLevelAdsNoFB"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}], "children": [
        {"name": "Background", "components": [rect(**FULL), {"type": "Image", "color": "#1d2b3aff"}]},
        {"name": "Stripe", "components": [rect((0, 180), (0, 10), (0, 0.5), (1, 0.5)), {"type": "Image", "color": YELLOW}]},
        label("Title", "Select a level", (0, 250), (900, 100), 60, "#ffd21fff", True),
        *level_buttons,
        button("LevelSelectionBackButton", "Main menu", "LevelSelection", "SelectLevelAdsNoFB.MainMenuButtonAd", (0, -230), (320, 80), 32),
    ]},
]}
write("assets/scenes/level_selection.json", level_selection)

sys.exit(OUTPUTS.finish())
