{
  "presetType": "general",
  "presetRes": [320, 180],
  "peripherals": [
    {
      "nodeType": "AE_Text",
      "nodeName": "Quorvale Text",
      "name": "QV",
      "textSize": "100",
      "uid": 10000,
      "position": [20, 200],
      "outputs": [],
      "params": [
        {"param": "AEGP_LayerStream_OPACITY", "values": [{"time": 0, "value": 0}]}
      ]
    }
  ],
  "nodes": [
    {
      "nodeType": "Emitter",
      "nodeName": "Emitter",
      "params": [
        {"param": "emitter_type", "values": [{"time": 0, "value": 5}]},
        {"param": "emitter_layer_layer", "values": [{"time": 0, "value": 10000}]},
        {"param": "emitter_layer_path_emitting_type", "values": [{"time": 0, "value": 2}]},
        {"param": "emitter_layer_path_subdivide", "values": [{"time": 0, "value": 2}]},
        {"param": "emitter_rate", "values": [{"time": 0, "value": 2000}]},
        {"param": "emitter_originxy", "values": [{"time": 0, "value": [160, 90]}]},
        {"param": "emitter_sizez", "values": [{"time": 0, "value": 0}]},
        {"param": "emitter_velocity", "values": [{"time": 0, "value": 0}]},
        {"param": "emitter_velocity_random", "values": [{"time": 0, "value": 0}]}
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
      "nodeType": "Particle",
      "nodeName": "Particle",
      "params": [
        {"param": "particle_life", "values": [{"time": 0, "value": 2}]},
        {"param": "particle_life_random", "values": [{"time": 0, "value": 0}]},
        {"param": "particle_size", "values": [{"time": 0, "value": 2}]},
        {"param": "particle_size_random", "values": [{"time": 0, "value": 0}]},
        {"param": "particle_color", "values": [{"time": 0, "value": [1, 1, 0, 0]}]},
        {"param": "particle_feather", "values": [{"time": 0, "value": 0}]}
      ],
      "uid": 3,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [190, 60],
      "outputs": [{"output": 0, "links": []}]
    }
  ],
  "uidConversionTable": {"1001": 1, "0": 2, "1003": 3}
}
