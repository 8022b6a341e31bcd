console.log("unitpack");
