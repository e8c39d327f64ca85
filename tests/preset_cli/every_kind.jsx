{
 "presetType": "general",
 "presetRes": [
  320,
  180
 ],
 "peripherals": [],
 "nodes": [
  {
   "nodeType": "Override",
   "nodeName": "Source",
   "params": [
    {
     "param": "override_source_type",
     "values": [
      {
       "time": 0,
       "value": 3
      }
     ]
    },
    {
     "param": "override_data",
     "values": [
      {
       "time": 0,
       "value": {
        "dataVersion": 2,
        "targets": {
         "emitterObj": {
          "name": "Emitter / Object Properties",
          "enabled": 1
         }
        },
        "params": {
         "override_obj_size": {
          "name": "Size",
          "enabled": 1,
          "index": 17,
          "affected": [
           {
            "name": "emitter_obj_size",
            "target": "emitterObj"
           }
          ]
         }
        },
        "groups": {
         "objParams": {
          "name": "OBJ Import",
          "enabled": 0,
          "params": [
           "override_obj_size"
          ],
          "targets": [
           "emitterObj"
          ]
         }
        }
       }
      }
     ]
    },
    {
     "param": "override_obj_size",
     "values": [
      {
       "time": 0,
       "value": 150
      }
     ]
    }
   ],
   "uid": 10,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    20,
    20
   ],
   "outputs": [
    {
     "output": 0,
     "links": [
      {
       "uid": 1,
       "input": 0
      },
      {
       "uid": 2,
       "input": 0
      }
     ]
    }
   ]
  },
  {
   "nodeType": "Emitter",
   "nodeName": "Emitter A",
   "params": [
    {
     "param": "emitter_type",
     "values": [
      {
       "time": 0,
       "value": 2
      }
     ]
    },
    {
     "param": "emitter_rate",
     "values": [
      {
       "time": 0,
       "value": 300
      }
     ]
    },
    {
     "param": "emitter_originxy",
     "values": [
      {
       "time": 0,
       "value": [
        100,
        90
       ]
      }
     ]
    },
    {
     "param": "emitter_velocity",
     "values": [
      {
       "time": 0,
       "value": 60
      }
     ]
    }
   ],
   "uid": 1,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    20,
    120
   ],
   "outputs": [
    {
     "output": 0,
     "links": [
      {
       "uid": 3,
       "input": 0
      }
     ]
    }
   ]
  },
  {
   "nodeType": "Emitter",
   "nodeName": "Emitter B",
   "params": [
    {
     "param": "emitter_type",
     "values": [
      {
       "time": 0,
       "value": 1
      }
     ]
    },
    {
     "param": "emitter_rate",
     "values": [
      {
       "time": 0,
       "value": 200
      }
     ]
    },
    {
     "param": "emitter_originxy",
     "values": [
      {
       "time": 0,
       "value": [
        220,
        90
       ]
      }
     ]
    },
    {
     "param": "emitter_velocity",
     "values": [
      {
       "time": 0,
       "value": 40
      }
     ]
    }
   ],
   "uid": 2,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    200,
    120
   ],
   "outputs": [
    {
     "output": 0,
     "links": [
      {
       "uid": 4,
       "input": 0
      }
     ]
    }
   ]
  },
  {
   "nodeType": "Forces",
   "nodeName": "Forces",
   "params": [
    {
     "param": "forces_gravity",
     "values": [
      {
       "time": 0,
       "value": 20
      }
     ]
    }
   ],
   "uid": 3,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    20,
    220
   ],
   "outputs": [
    {
     "output": 0,
     "links": [
      {
       "uid": 4,
       "input": 0
      }
     ]
    }
   ]
  },
  {
   "nodeType": "Particle",
   "nodeName": "Particle",
   "params": [
    {
     "param": "particle_life",
     "values": [
      {
       "time": 0,
       "value": 2
      }
     ]
    },
    {
     "param": "particle_size",
     "values": [
      {
       "time": 0,
       "value": 4
      }
     ]
    },
    {
     "param": "particle_color",
     "values": [
      {
       "time": 0,
       "value": [
        1,
        1,
        0.6,
        0.2
       ]
      }
     ]
    }
   ],
   "uid": 4,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    120,
    320
   ],
   "outputs": [
    {
     "output": 0,
     "links": [
      {
       "uid": 5,
       "input": 0
      },
      {
       "uid": 14,
       "input": 0
      },
      {
       "uid": 11,
       "input": 0
      }
     ]
    }
   ]
  },
  {
   "nodeType": "Turbulence",
   "nodeName": "Turbulence",
   "params": [
    {
     "param": "forces_turbulence_amplitude",
     "values": [
      {
       "time": 0,
       "value": 10
      }
     ]
    }
   ],
   "uid": 5,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    20,
    420
   ],
   "outputs": [
    {
     "output": 0,
     "links": [
      {
       "uid": 6,
       "input": 0
      }
     ]
    }
   ]
  },
  {
   "nodeType": "Fields",
   "nodeName": "Fields",
   "params": [],
   "uid": 6,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    20,
    520
   ],
   "outputs": [
    {
     "output": 0,
     "links": [
      {
       "uid": 7,
       "input": 0
      }
     ]
    }
   ]
  },
  {
   "nodeType": "Motion",
   "nodeName": "Motion",
   "params": [],
   "uid": 7,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    20,
    620
   ],
   "outputs": [
    {
     "output": 0,
     "links": [
      {
       "uid": 8,
       "input": 0
      }
     ]
    }
   ]
  },
  {
   "nodeType": "Transform",
   "nodeName": "Transform",
   "params": [],
   "uid": 8,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    20,
    720
   ],
   "outputs": [
    {
     "output": 0,
     "links": [
      {
       "uid": 9,
       "input": 0
      }
     ]
    }
   ]
  },
  {
   "nodeType": "Replicator",
   "nodeName": "Replicator",
   "params": [],
   "uid": 9,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    20,
    820
   ],
   "outputs": [
    {
     "output": 0,
     "links": [
      {
       "uid": 12,
       "input": 0
      }
     ]
    }
   ]
  },
  {
   "nodeType": "ReplicatorEmitter",
   "nodeName": "Replica",
   "params": [],
   "uid": 12,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    20,
    920
   ],
   "outputs": [
    {
     "output": 0,
     "links": [
      {
       "uid": 13,
       "input": 0
      }
     ]
    }
   ]
  },
  {
   "nodeType": "Lights",
   "nodeName": "Shading",
   "params": [],
   "uid": 13,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    20,
    1020
   ],
   "outputs": [
    {
     "output": 0,
     "links": []
    }
   ]
  },
  {
   "nodeType": "Auxilary",
   "nodeName": "Auxiliary",
   "params": [
    {
     "param": "emitter_rate",
     "values": [
      {
       "time": 0,
       "value": 20
      }
     ]
    }
   ],
   "uid": 14,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    220,
    420
   ],
   "outputs": [
    {
     "output": 0,
     "links": [
      {
       "uid": 15,
       "input": 0
      }
     ]
    }
   ]
  },
  {
   "nodeType": "Particle",
   "nodeName": "Particle 2",
   "params": [
    {
     "param": "particle_life",
     "values": [
      {
       "time": 0,
       "value": 0.5
      }
     ]
    },
    {
     "param": "particle_size",
     "values": [
      {
       "time": 0,
       "value": 2
      }
     ]
    }
   ],
   "uid": 15,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    220,
    520
   ],
   "outputs": [
    {
     "output": 0,
     "links": []
    }
   ]
  },
  {
   "nodeType": "Clone",
   "nodeName": "Clone",
   "params": [
    {
     "param": "clone_seed_shift",
     "values": [
      {
       "time": 0,
       "value": 7
      }
     ]
    }
   ],
   "uid": 11,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    420,
    420
   ],
   "outputs": [
    {
     "output": 0,
     "links": [
      {
       "uid": 16,
       "input": 0
      }
     ]
    }
   ]
  },
  {
   "nodeType": "PhysicalForces",
   "nodeName": "Physics Forces",
   "params": [],
   "uid": 16,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    420,
    520
   ],
   "outputs": [
    {
     "output": 0,
     "links": []
    }
   ]
  },
  {
   "nodeType": "Material",
   "nodeName": "Material",
   "params": [
    {
     "param": "material_diffuse_amount",
     "values": [
      {
       "time": 0,
       "value": 80
      }
     ]
    }
   ],
   "uid": 19,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    620,
    20
   ],
   "outputs": [
    {
     "output": 0,
     "links": [
      {
       "uid": 18,
       "input": 0
      }
     ]
    }
   ]
  },
  {
   "nodeType": "Model",
   "nodeName": "Model",
   "params": [
    {
     "param": "model_obj_model_type",
     "values": [
      {
       "time": 0,
       "value": 2
      }
     ]
    },
    {
     "param": "model_obj_primitive_size_x",
     "values": [
      {
       "time": 0,
       "value": 2
      }
     ]
    }
   ],
   "uid": 18,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    620,
    120
   ],
   "outputs": [
    {
     "output": 0,
     "links": [
      {
       "uid": 17,
       "input": 0
      },
      {
       "uid": 20,
       "input": 0
      }
     ]
    }
   ]
  },
  {
   "nodeType": "Physical",
   "nodeName": "Physics",
   "params": [
    {
     "param": "physics_params_bounce",
     "values": [
      {
       "time": 0,
       "value": 40
      }
     ]
    }
   ],
   "uid": 17,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    620,
    220
   ],
   "outputs": [
    {
     "output": 0,
     "links": []
    }
   ]
  },
  {
   "nodeType": "ModelDeform",
   "nodeName": "Deform",
   "params": [],
   "uid": 20,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    720,
    220
   ],
   "outputs": [
    {
     "output": 0,
     "links": []
    }
   ]
  },
  {
   "nodeType": "UIGroups",
   "nodeName": "Group",
   "params": [],
   "uid": 21,
   "uiParentGroupUID": 999,
   "switch_active": 1,
   "switch_solo": 0,
   "switch_shy": 0,
   "switch_helpers": 1,
   "position": [
    820,
    20
   ],
   "outputs": [
    {
     "output": 0,
     "links": []
    }
   ]
  }
 ],
 "uidConversionTable": {
  "1010": 10,
  "1001": 1,
  "1002": 2,
  "1003": 3,
  "1004": 4,
  "1005": 5,
  "1006": 6,
  "1007": 7,
  "1008": 8,
  "1009": 9,
  "1012": 12,
  "1013": 13,
  "1014": 14,
  "1015": 15,
  "1011": 11,
  "1016": 16,
  "1019": 19,
  "1018": 18,
  "1017": 17,
  "1020": 20,
  "1021": 21,
  "0": 999
 }
}
