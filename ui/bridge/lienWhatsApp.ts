// The click-to-chat link that opens WhatsApp on a prepared message.
import { PREFIXE_WHATSAPP } from '../core/identity';

/**
 * Keeps only the digits of the number. Without any, the link names no recipient and WhatsApp
 * asks whom to send to: a message never goes to a number nobody chose.
 */
export function construireLienWhatsApp(message: string, numero: string = ''): string {
  return `${PREFIXE_WHATSAPP}${numero.replace(/\D/g, '')}?text=${encodeURIComponent(message)}`;
}

/**
 * The recipient's digits when the number was really typed: null when it is empty or holds only
 * the dialling code the field is pre-filled with.
 */
export function numeroDestinataire(numero: string, indicatif: string = ''): string | null {
  const chiffres = numero.replace(/\D/g, '');
  if (chiffres === '' || chiffres === indicatif.replace(/\D/g, '')) return null;
  return chiffres;
}
