// The click-to-chat link that opens WhatsApp on a prepared message.
import { NUMERO_SUPPORT, PREFIXE_WHATSAPP } from '../core/identity';

/** Keeps only the digits of the number; without any, the publisher's support number. */
export function construireLienWhatsApp(message: string, numero: string = ''): string {
  const chiffres = numero.replace(/\D/g, '');
  return `${PREFIXE_WHATSAPP}${chiffres === '' ? NUMERO_SUPPORT : chiffres}?text=${encodeURIComponent(message)}`;
}
