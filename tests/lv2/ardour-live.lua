-- Run by ardour-live-test.sh in Ardour's headless Lua session (ardour7-lua), with the dummy
-- backend at 48 kHz, in two runs: "new" makes a session with the LV2 plug-in on a track, reads
-- the latency Ardour holds for it as Live is switched on, and saves it; "reopen" opens that
-- session, reads the latency again, and switches Live off. Prints "velmo: WHAT LATENCY" lines.
-- (One run for both is not reliable: ardour7-lua 7.3 hangs closing a session it opened after
-- closing another, whatever its plug-ins, or crashes starting its engine again.)
local step, folder, name = arg[1], arg[2], "velmo-live"

ARDOUR.config ():set_hide_dummy_backend (false)
assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")

local function velmoOn (session)
  local track = session:get_remote_nth_route (0)
  local proc = track:nth_plugin (0)
  assert (not proc:isnil (), "the track has no plug-in")
  return proc
end

-- Set by its label: Ardour's index of a control counts every control port, outputs included.
local function setLive (proc, value)
  local plugin = proc:to_plugininsert ():plugin (0)
  local control = 0
  for i = 0, plugin:parameter_count () - 1 do
    if plugin:parameter_is_control (i) then
      if plugin:parameter_is_input (i) and plugin:parameter_label (i) == "Live" then
        assert (ARDOUR.LuaAPI.set_processor_param (proc, control, value), "Live was not set")
        return
      end
      control = control + 1
    end
  end
  error ("no Live control")
end

-- The latency Ardour holds for the plug-in once it stops changing (or after two seconds).
local function latencyFor (proc, expected)
  for _ = 1, 200 do
    if proc:signal_latency () == expected then break end
    ARDOUR.LuaAPI.usleep (10000)
  end
  return proc:signal_latency ()
end

if step == "new" then
  local session = create_session (folder, name, 48000)
  local tracks = session:new_audio_track (2, 2, nil, 1, "voice", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local proc = ARDOUR.LuaAPI.new_plugin (session, "OstrelLabs Velmo", ARDOUR.PluginType.LV2, "")
  assert (not proc:isnil (), "Ardour does not find the LV2 plug-in")
  tracks:front ():add_processor_by_index (proc, 0, nil, true)
  print ("velmo: standard " .. latencyFor (proc, 2048))
  setLive (proc, 1)
  print ("velmo: live " .. latencyFor (proc, 0))
  session:save_state ("", false, false, false, false, false)
else
  local proc = velmoOn (load_session (folder, name))
  print ("velmo: reopened " .. proc:signal_latency ())
  setLive (proc, 0)
  print ("velmo: standard again " .. latencyFor (proc, 2048))
end
close_session ()
