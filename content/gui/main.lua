-- The main menu: play, profiles, options, quit; the greeting names the current player.
function FillWindow(wnd)
    setWndActive(wnd, true)
    setWndModal(wnd, false)
    local r = skin.rect(352, 150, 320, 440)
    skin.panel(wnd, r, "[MainTitle]")
    skin.label(wnd, "lbProfile", "[MainProfile]", "tmpCalibriRegular18", skin.rect(372, 500, 280, 40),
        align.Center + align.Middle)
    skin.button(wnd, "btStart", "[MainStart]", skin.rect(392, 420, 240, 56))
    skin.button(wnd, "btProfile", "[MainProfiles]", skin.rect(392, 350, 240, 56))
    skin.button(wnd, "btOptions", "[MainOptions]", skin.rect(392, 280, 240, 56))
    skin.button(wnd, "btExit", "[MainExit]", skin.rect(392, 190, 240, 56))
end
