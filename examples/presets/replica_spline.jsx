{
  "presetType": "general",
  "presetRes": [320, 180],
  "peripherals": [
    {
      "nodeType": "AE_Light",
      "nodeName": "Rail 1",
      "lightType": "point",
      "uid": 10000,
      "position": [150, 350],
      "outputs": [],
      "params": [
        {"param": "AEGP_LayerStream_POSITION", "values": [{"time": 0, "value": [40, 90, 0]}]},
        {"param": "AEGP_LayerStream_INTENSITY", "values": [{"time": 0, "value": 300}]}
      ]
    },
    {
      "nodeType": "AE_Light",
      "nodeName": "Rail 2",
      "lightType": "point",
      "uid": 10001,
      "position": [190, 350],
      "outputs": [],
      "params": [
        {"param": "AEGP_LayerStream_POSITION", "values": [{"time": 0, "value": [110, 35, 0]}]},
        {"param": "AEGP_LayerStream_INTENSITY", "values": [{"time": 0, "value": 300}]}
      ]
    },
    {
      "nodeType": "AE_Light",
      "nodeName": "Rail 3",
      "lightType": "point",
      "uid": 10002,
      "position": [230, 350],
      "outputs": [],
      "params": [
        {"param": "AEGP_LayerStream_POSITION", "values": [{"time": 0, "value": [200, 145, 0]}]},
        {"param": "AEGP_LayerStream_INTENSITY", "values": [{"time": 0, "value": 300}]}
      ]
    },
    {
      "nodeType": "AE_Light",
      "nodeName": "Rail 4",
      "lightType": "point",
      "uid": 10003,
      "position": [270, 350],
      "outputs": [],
      "params": [
        {"param": "AEGP_LayerStream_POSITION", "values": [{"time": 0, "value": [280, 90, 0]}]},
        {"param": "AEGP_LayerStream_INTENSITY", "values": [{"time": 0, "value": 300}]}
      ]
    }
  ],
  "nodes": [
    {
      "nodeType": "Emitter",
      "nodeName": "Emitter",
      "params": [
        {"param": "emitter_type", "values": [{"time": 0, "value": 1}]},
        {"param": "emitter_rate", "values": [{"time": 0, "value": 100}]},
        {"param": "emitter_originxy", "values": [{"time": 0, "value": [280, 90]}]},
        {"param": "emitter_velocity", "values": [{"time": 0, "value": 8}]},
        {"param": "emitter_velocity_random", "values": [{"time": 0, "value": 50}]},
        {"param": "emitter_direction", "values": [{"time": 0, "value": 1}]}
      ],
      "uid": 1,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [20, 40],
      "outputs": [{"output": 0, "links": [{"uid": 4, "input": 0}]}]
    },
    {
      "nodeType": "ReplicatorEmitter",
      "nodeName": "Replica",
      "params": [
        {"param": "rep_emitter_type", "values": [{"time": 0, "value": 7}]},
        {"param": "rep_emitter_copies", "values": [{"time": 0, "value": 30}]},
        {"param": "rep_emitter_density", "values": [{"time": 0, "value": 100}]},
        {"param": "rep_emitter_origin_xy", "values": [{"time": 0, "value": [280, 90]}]},
        {"param": "rep_emitter_origin_z", "values": [{"time": 0, "value": 0}]},
        {"param": "rep_emitter_path_starting", "values": [{"time": 0, "value": "Rail"}]}
      ],
      "uid": 3,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [360, 60],
      "outputs": [{"output": 0, "links": []}]
    },
    {
      "nodeType": "Particle",
      "nodeName": "Particle",
      "params": [
        {"param": "particle_life", "values": [{"time": 0, "value": 1}]},
        {"param": "particle_life_random", "values": [{"time": 0, "value": 10}]},
        {"param": "particle_size", "values": [{"time": 0, "value": 3}]},
        {"param": "particle_size_random", "values": [{"time": 0, "value": 40}]},
        {"param": "particle_color", "values": [{"time": 0, "value": [1, 1, 0.75, 0.4]}]},
        {"param": "particle_feather", "values": [{"time": 0, "value": 50}]},
        {"param": "particle_tranfer_mode", "values": [{"time": 0, "value": 2}]}
      ],
      "uid": 4,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [190, 80],
      "outputs": [{"output": 0, "links": [{"uid": 3, "input": 0}]}]
    }
  ],
  "uidConversionTable": {"1001": 1, "0": 2, "1002": 3, "1003": 4}
}
