{
  "presetType": "general",
  "presetRes": [320, 180],
  "peripherals": [],
  "nodes": [
    {
      "nodeType": "Emitter",
      "nodeName": "Emitter",
      "params": [
        {"param": "emitter_type", "values": [{"time": 0, "value": 3}]},
        {"param": "emitter_rate", "values": [{"time": 0, "value": 500}]},
        {"param": "emitter_originxy", "values": [{"time": 0, "value": [160, 90]}]},
        {"param": "emitter_sizex", "values": [{"time": 0, "value": 40}]},
        {"param": "emitter_sizey", "values": [{"time": 0, "value": 40}]},
        {"param": "emitter_sizez", "values": [{"time": 0, "value": 40}]},
        {"param": "emitter_velocity", "values": [{"time": 0, "value": 35}]},
        {"param": "emitter_velocity_random", "values": [{"time": 0, "value": 20}]},
        {"param": "emitter_direction", "values": [{"time": 0, "value": 4}]}
      ],
      "uid": 1,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [20, 40],
      "outputs": [{"output": 0, "links": [{"uid": 3, "input": 0}]}]
    },
    {
      "nodeType": "Forces",
      "nodeName": "Forces",
      "params": [],
      "uid": 3,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [190, 60],
      "outputs": [{"output": 0, "links": [{"uid": 4, "input": 0}]}]
    },
    {
      "nodeType": "Particle",
      "nodeName": "Particle",
      "params": [
        {"param": "particle_life", "values": [{"time": 0, "value": 2}]},
        {"param": "particle_life_random", "values": [{"time": 0, "value": 10}]},
        {"param": "particle_size", "values": [{"time": 0, "value": 3.5}]},
        {"param": "particle_size_random", "values": [{"time": 0, "value": 30}]},
        {"param": "particle_color_grad_use", "values": [{"time": 0, "value": 2}]},
        {"param": "particle_color_over_life", "values": [{"time": 0, "value": {"type": 0, "points": [[0, [1, 0.95, 0.6, 1]], [0.35, [1, 0.55, 0.1, 1]], [0.7, [0.85, 0.1, 0.35, 1]], [1, [0.35, 0.05, 0.6, 1]]]}}]},
        {"param": "particle_feather", "values": [{"time": 0, "value": 50}]},
        {"param": "particle_tranfer_mode", "values": [{"time": 0, "value": 2}]},
        {"param": "particle_opacity_over_life", "values": [{"time": 0, "value": {"type": 0, "points": [[0, 1], [0.6, 0.9], [1, 0]]}}]}
      ],
      "uid": 4,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [360, 80],
      "outputs": [{"output": 0, "links": []}]
    }
  ],
  "uidConversionTable": {"1001": 1, "0": 2, "1002": 3, "1003": 4}
}
