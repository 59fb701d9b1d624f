"""Open WebUI tool: comfyui_video. Forwards the request to the local ComfyUI server."""

import json
import urllib.request

COMFYUI = "http://127.0.0.1:8188"


def run(prompt: dict) -> dict:
    request = urllib.request.Request(
        COMFYUI + "/prompt",
        data=json.dumps({"prompt": prompt, "client_id": "comfyui_video"}).encode(),
        headers={"Content-Type": "application/json"},
    )
    with urllib.request.urlopen(request) as response:
        return json.load(response)
