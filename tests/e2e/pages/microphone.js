// Asks for the microphone and tells how the request ended, releasing what it got.
async function askMicrophone() {
  try {
    const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
    const audioTracks = stream.getAudioTracks().length;
    stream.getTracks().forEach((track) => track.stop());
    return { ok: true, audioTracks };
  } catch (error) {
    return { ok: false, name: error.name };
  }
}
