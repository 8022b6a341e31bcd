-- update: fetches the update notice (the document "应用更新") and runs the script
-- text it carries once its publisher's signature checks out. The host editor
-- starts this script when it chooses; the script only sends the request and
-- ends. Without a usable answer nothing is shown: the reason goes to the log.

local document = "应用更新"

local base = noticeBase()
if base == nil then
  return -- no notice address is set: nothing is sent
end

local function drop(why)
  Log("update: " .. document .. ": " .. why .. "; nothing run")
end

Http()
  :setUrl(base .. "blob/master/" .. document .. ".lua")
  :putHeader("User-Agent", "Kestrel/2.30.3")
  :putHeader("Accept", "application/json")
  :setConnectTime(10000)
  :call(function(headers, body, code)
    if code == nil then return drop("no status code") end
    if code < 200 or code > 299 then return drop("status " .. code) end
    if body == nil then return drop("no body") end
    local answer = JSONObject(body)
    if answer == nil then return drop("the body is not a JSON object") end
    local text = answer:getString("raw_content")
    if text == nil then return drop("no raw_content member") end
    local ok, why = verifyNotice(text, answer:getString("signature"))
    if not ok then return drop(why) end
    runCode(text, document)
  end)
